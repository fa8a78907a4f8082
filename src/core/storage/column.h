#pragma once

#include <QList>
#include <QString>

#include <cstring>

namespace mirevo {

// The name of one result column, declared once beside the statement or table that returns it. Grids,
// exports and field reads take a Column, never a loose string, so a misspelt name does not compile; a
// declared column that a statement fails to return is refused the first time the statement runs (see
// Dataset). Names compare as SQLite compares them: "CATEGORY_main" and "category_main" are one column.
class Column
{
public:
    constexpr explicit Column(const char *name) : m_name(name) {}

    QString name() const { return QString::fromLatin1(m_name); }
    const char *latin1() const { return m_name; }

    bool matches(const QString &name) const { return name.compare(QLatin1StringView(m_name), Qt::CaseInsensitive) == 0; }
    friend bool operator==(const Column &a, const Column &b) { return a.matches(b.name()); }

private:
    const char *m_name;
};

using Columns = QList<Column>;

} // namespace mirevo
