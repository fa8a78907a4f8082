#pragma once

#include "core/editor/banklist.h"

#include <QAbstractTableModel>

namespace mirevo {

// The rows of the bank list page, as read by editor::bankRows.
class BankListModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column { Id, Exam, Number, Category, Keyword, Answers, State, ColumnCount };

    explicit BankListModel(QObject *parent = nullptr);

    void setRows(QList<editor::BankRow> rows);
    const QList<editor::BankRow> &rows() const { return m_rows; }
    // The row of the question with this ID; -1 when it is not listed.
    int rowOf(qint64 id) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QList<editor::BankRow> m_rows;
};

} // namespace mirevo
