#pragma once
// The data of the supplement filter: the tree of indication groups, the
// components used by products, the claimed effects of a group, and the
// product list statements of a choice.
#include <QString>
#include <QVector>

namespace tavrex {

class Database;

// A node of the indication-group tree.
struct EffectNode {
    QString text;     // the group's name
    QString kod;      // hierarchical code: a child's starts with its parent's
    qlonglong id = 0;
    int parent = -1;  // index of the parent node, -1 for a root
    int stateImage = 3; // 2 once the node has children
};

// Builds the tree from rows in KOD order: a row whose KOD starts with the
// previous row's becomes that node's child; otherwise the child of the
// nearest ancestor of the previous node whose KOD is a prefix of its own, or
// a root.
struct EffectRow {
    QString name;
    QString kod;
    qlonglong id = 0;
};
QVector<EffectNode> buildEffectTree(const QVector<EffectRow> &rows);

// A choice of a list: the name shown and the id kept.
struct FilterChoice {
    QString name;
    qlonglong id = 0;
};

class SupplementFilter {
public:
    explicit SupplementFilter(Database *db = nullptr) : m_db(db) {}
    void setDatabase(Database *db) { m_db = db; }

    // Each gives false and lastError() when its statement failed.
    bool loadTree(QVector<EffectNode> *nodes);
    bool loadComponents(QVector<FilterChoice> *components);
    bool loadEffects(qlonglong groupId, QVector<FilterChoice> *effects);
    QString lastError() const { return m_lastError; }

    // What the effect field shows for an effect of a group.
    static QString effectText(const QString &groupName, const QString &effectName);

private:
    bool loadChoices(const QString &sql, QVector<FilterChoice> *out);
    Database *db() const;

    Database *m_db;
    QString m_lastError;
};

} // namespace tavrex
