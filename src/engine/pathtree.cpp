#include "pathtree.h"

#include <algorithm>
#include <vector>

qsizetype PathTree::child(qsizetype parent, QStringView name) const
{
    return m_children.value(qMakePair(parent, name.toString()), -1);
}

qsizetype PathTree::insert(QStringView path, bool add)
{
    qsizetype node = -1;
    qsizetype start = 0;
    for (;;) {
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
        if (slash < 0)
            break;
        start = slash + 1;
    }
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
    qsizetype node = -1;
    qsizetype start = 0;
    for (;;) {
        const qsizetype slash = path.indexOf(QLatin1Char('/'), start);
        node = child(node, path.mid(start, slash < 0 ? path.size() - start : slash - start));
        if (node < 0 || slash < 0)
            return node;
        start = slash + 1;
    }
}

void PathTree::clear()
{
    m_nodes.clear();
    m_nodes.squeeze();
    m_children.clear();
    m_children.squeeze();
    m_size = 0;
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
