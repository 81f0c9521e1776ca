#ifndef PATHTREE_H
#define PATHTREE_H

// A set of paths kept as a tree of their names: each path is its parent's
// node and its own last name, so a path costs the names it adds, not its
// whole text. A chain of nested folders kept one path per folder would
// cost its depth times its length; here it costs its length.
//
// Paths are kept exactly as given: split at every "/" (an empty name
// included), so two different texts are never one path. A node stands for
// the path of its names; it is in the set once inserted (its ancestors are
// made as nodes without being in the set). Each node carries a small value
// of the caller's (0 when made).

#include <QHash>
#include <QString>
#include <QStringView>
#include <QVector>

class PathTree
{
public:
    // The node of path, made with the nodes above it when missing, and put
    // in the set.
    qsizetype insert(QStringView path) { return insert(path, true); }
    // The same without putting it in the set (a node to hold a value).
    qsizetype node(QStringView path) { return insert(path, false); }
    // The node of path, or -1 when it was never made.
    qsizetype find(QStringView path) const;
    bool contains(QStringView path) const
    {
        const qsizetype n = find(path);
        return n >= 0 && m_nodes.at(n).inSet;
    }
    bool isEmpty() const { return m_size == 0; }
    qsizetype size() const { return m_size; }
    void clear();

    // The node of parent's path with name added, or -1 when it was never
    // made (or parent is -1): a walk down the tree costs a name a level.
    qsizetype childOf(qsizetype parent, QStringView name) const
    {
        return parent < 0 ? -1 : child(parent, name);
    }
    // The node's parent (the path without its last name), -1 for a top one.
    qsizetype parent(qsizetype node) const { return m_nodes.at(node).parent; }
    bool inSet(qsizetype node) const { return m_nodes.at(node).inSet; }
    void add(qsizetype node);
    // The path the node stands for, made now.
    QString path(qsizetype node) const;
    quint8 value(qsizetype node) const { return m_nodes.at(node).value; }
    void setValue(qsizetype node, quint8 value) { m_nodes[node].value = value; }

    // The nodes in the set, in the order a sort of their paths as texts
    // gives (QString's order, code unit by code unit).
    QVector<qsizetype> sorted() const;

private:
    qsizetype insert(QStringView path, bool add);
    qsizetype child(qsizetype parent, QStringView name) const;
    // Where a lookup of path starts: the node of the last path looked up,
    // when path is it, lies below it or above it (a walk down or up a
    // chain costs the levels it moves, not its depth), else the top;
    // *start receives where in path the names left to find begin, -1 when
    // none is left.
    qsizetype startOf(QStringView path, qsizetype *start) const;
    void remember(QStringView path, qsizetype node) const;

    struct Node
    {
        qsizetype parent = -1;
        QString name;
        quint8 value = 0;
        bool inSet = false;
    };
    QVector<Node> m_nodes;
    // Each node by its parent and its name.
    QHash<QPair<qsizetype, QString>, qsizetype> m_children;
    qsizetype m_size = 0;
    // The last path looked up and its node (-1: none), and the key of
    // the last name looked for, kept to be reused: one tree is used by one
    // thread at a time.
    mutable QString m_lastPath;
    mutable qsizetype m_lastNode = -1;
    mutable QPair<qsizetype, QString> m_key;
};

#endif
