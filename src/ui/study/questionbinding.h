#pragma once

#include "core/storage/column.h"

#include <QList>
#include <QObject>
#include <QPair>

class QDataWidgetMapper;
class QWidget;

namespace Ui {
class StudyPage;
}

namespace mirevo {

class DatasetModel;
class QueryDataset;

// The study page's fields follow the selection's current row: the list columns through a widget mapper,
// the long texts and figures read by id for the question shown (they are not in the selection's rows).
class QuestionBinding : public QObject
{
    Q_OBJECT

public:
    // page: where a read error is told.
    QuestionBinding(Ui::StudyPage &form, QueryDataset &selection, QWidget *page);

    // Whether the selection stands on a question.
    bool hasQuestion() const;
    // Whether the texts and figures of the question shown were read (the correct letter among them).
    bool contentShown() const { return m_contentShown; }
    // Reads the texts and figures of the question shown again (after a read failed).
    void showContent();

private:
    QList<QPair<QWidget *, Column>> boundFields() const;
    QList<QWidget *> textFields() const;
    // A new result may have its columns elsewhere: look them up again by name.
    void remap();
    void showCurrent();

    Ui::StudyPage &ui;
    QueryDataset &m_selection;
    QWidget *m_page;
    DatasetModel *m_model;
    QDataWidgetMapper *m_mapper;
    bool m_contentShown = false;
};

} // namespace mirevo
