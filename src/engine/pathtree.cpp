#include "pathtree.h"

#include <algorithm>
#include <vector>

qsizetype PathTree::child(qsizetype parent, QStringView name) const
{
    m_key.first = parent;
    m_key.second.resize(0);
    m_key.second.append(name);
    return m_children.value(m_key, -1);
}

qsizetype PathTree::startOf(QStringView path, qsizetype *start) const
{
    *start = 0;
    if (m_lastNode < 0)
        return -1;
    const QStringView last(m_lastPath);
    if (path == last) {
        *start = -1;
        return m_lastNode;
    }
    if (path.size() > last.size() && path.startsWith(last) && path.at(last.size()) == QLatin1Char('/')) {
        *start = last.size() + 1;
        return m_lastNode;
    }
    if (last.size() > path.size() && last.startsWith(path) && last.at(path.size()) == QLatin1Char('/')) {
        // Up as many levels as names follow path in the last one.
        qsizetype node = m_lastNode;
        for (qsizetype i = path.size(); i < last.size(); ++i) {
            if (last.at(i) == QLatin1Char('/'))
                node = m_nodes.at(node).parent;
        }
        *start = -1;
        return node;
    }
    return -1;
}

void PathTree::remember(QStringView path, qsizetype node) const
{
    m_lastPath.resize(0);
    m_lastPath.append(path);
    m_lastNode = node;
}

qsizetype PathTree::insert(QStringView path, bool add)
{
    qsizetype start;
    qsizetype node = startOf(path, &start);
    while (start >= 0) {
        const qsizetype slash = path.indexOf(QLatin1Char('/'), start);
        const QStringView name = path.mid(start, slash < 0 ? path.size() - start : slash - start);
        qsizetype next = child(node, name);
        if (next < 0) {
            next = m_nodes.size();
            Node made;
            made.parent = node;
            made.name = name.toString();
            m_children.insert(qMakePair(node, made.name), next);
            m_nodes.append(std::move(made));
        }
        node = next;
        start = slash < 0 ? -1 : slash + 1;
    }
    remember(path, node);
    if (add)
        this->add(node);
    return node;
}

void PathTree::add(qsizetype node)
{
    if (!m_nodes.at(node).inSet) {
        m_nodes[node].inSet = true;
        ++m_size;
    }
}

qsizetype PathTree::find(QStringView path) const
{
    qsizetype start;
    qsizetype node = startOf(path, &start);
    while (start >= 0) {
        const qsizetype slash = path.indexOf(QLatin1Char('/'), start);
        node = child(node, path.mid(start, slash < 0 ? path.size() - start : slash - start));
        if (node < 0)
            return -1;
        start = slash < 0 ? -1 : slash + 1;
    }
    remember(path, node);
    return node;
}

void PathTree::clear()
{
    m_nodes.clear();
    m_nodes.squeeze();
    m_children.clear();
    m_children.squeeze();
    m_size = 0;
    m_lastPath = QString();
    m_lastNode = -1;
}

QString PathTree::path(qsizetype node) const
{
    qsizetype length = -1;
    for (qsizetype n = node; n >= 0; n = m_nodes.at(n).parent)
        length += 1 + m_nodes.at(n).name.size();
    QString text(qMax<qsizetype>(length, 0), Qt::Uninitialized);
    qsizetype end = text.size();
    for (qsizetype n = node; n >= 0; n = m_nodes.at(n).parent) {
        const QString &name = m_nodes.at(n).name;
        end -= name.size();
        std::copy(name.cbegin(), name.cend(), text.begin() + end);
        if (end > 0)
            text[--end] = QLatin1Char('/');
    }
    return text;
}

// Below a node, the paths are its children's: a child's own path is its
// parent's, "/" and its name; those below it go on with "/" and more. As
// texts, a child's own path sorts by its name, and everything below it by
// its name followed by "/" (no name holds a "/"), so the children's two
// keys, sorted, give the order of every path below, level by level,
// without making one path.
QVector<qsizetype> PathTree::sorted() const
{
    QVector<QVector<qsizetype>> children(m_nodes.size());
    QVector<qsizetype> tops;
    for (qsizetype i = 0; i < m_nodes.size(); ++i)
        (m_nodes.at(i).parent < 0 ? tops : children[m_nodes.at(i).parent]).append(i);
    struct Item
    {
        QString key;
        qsizetype node;
        bool below;
    };
    const auto itemsOf = [&](const QVector<qsizetype> &nodes) {
        std::vector<Item> items;
        for (qsizetype n : nodes) {
            items.push_back({m_nodes.at(n).name, n, false});
            if (!children.at(n).isEmpty())
                items.push_back({m_nodes.at(n).name + QLatin1Char('/'), n, true});
        }
        std::sort(items.begin(), items.end(), [](const Item &a, const Item &b) { return a.key < b.key; });
        for (Item &item : items)
            item.key = QString(); // only the order was needed
        return items;
    };
    QVector<qsizetype> out;
    out.reserve(m_size);
    // Its own stack of levels: a chain of any depth is sorted without
    // native recursion.
    std::vector<std::pair<std::vector<Item>, size_t>> stack;
    stack.emplace_back(itemsOf(tops), 0);
    while (!stack.empty()) {
        auto &top = stack.back();
        if (top.second >= top.first.size()) {
            stack.pop_back();
            continue;
        }
        const Item item = top.first.at(top.second++);
        if (!item.below) {
            if (m_nodes.at(item.node).inSet)
                out.append(item.node);
            continue;
        }
        std::vector<Item> below = itemsOf(children.at(item.node));
        stack.emplace_back(std::move(below), 0);
    }
    return out;
}
