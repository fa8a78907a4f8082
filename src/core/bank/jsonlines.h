#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace mirevo::bankfile {

// QJsonDocument forgets where things were; this scan of the (already valid) text finds the line of each
// element of the "questions" array and of each key inside it, so that a problem points at its line.

struct ElementLines
{
    int line = 0;
    QHash<QString, int> keyLines;
    // Keys written twice in one element (QJsonDocument keeps only one of them), with their lines.
    QStringList duplicateKeys;
    QList<int> duplicateKeyLines;
};

struct JsonLines
{
    QHash<QString, int> topKeyLines;
    QList<ElementLines> elements; // elements of the one array at the top level, in order
};

JsonLines scanJsonLines(const QString &text);

} // namespace mirevo::bankfile
