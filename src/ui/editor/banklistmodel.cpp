/*
 * Serves a list of question rows, replaced as a whole by setRows, to a table view as read-only
 * text. The Column enum ties data, headerData and the page's column widths together, so its order
 * must match the captions.
 */
#include "ui/editor/banklistmodel.h"

namespace mirevo {

BankListModel::BankListModel(QObject *parent) : QAbstractTableModel(parent) {}

// The reset makes views drop their selection and old indexes, so BankEditPage::reloadList selects
// the current row again afterwards.
void BankListModel::setRows(QList<editor::BankRow> rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

int BankListModel::rowOf(qint64 id) const
{
    for (int i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].id == id)
            return i;
    return -1;
}

int BankListModel::rowCount(const QModelIndex &parent) const
{
    // Cells have no children: a valid parent yields 0 here and in columnCount.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int BankListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant BankListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const editor::BankRow &r = m_rows[index.row()];
    if (role == Qt::TextAlignmentRole && (index.column() == Id || index.column() == Number || index.column() == Answers))
        return int(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case Id: return r.id;
    case Exam: return r.exam;
    case Number: return r.number;
    case Category: return r.category;
    case Keyword: return r.keyword;
    case Answers: return r.answers;
    // Marks keep this fixed order and are joined by a middle dot; a row with none gives an empty
    // cell.
    case State: {
        QStringList marks;
        if (r.unused)
            marks << QStringLiteral("使わない");
        if (r.edited)
            marks << QStringLiteral("編集済み");
        if (r.hasMemo)
            marks << QStringLiteral("メモ");
        return marks.join(QStringLiteral("・"));
    }
    default: return {};
    }
}

QVariant BankListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    static const QStringList captions{QStringLiteral("ID"), QStringLiteral("試験"), QStringLiteral("番号"),
                                      QStringLiteral("中分類"), QStringLiteral("キーワード"), QStringLiteral("解答数"),
                                      QStringLiteral("状態")};
    // value() returns an empty string for a section beyond the captions.
    return captions.value(section);
}

} // namespace mirevo
