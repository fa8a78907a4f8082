/*
 * Parses the bytes of a JSON question bank twice: once with QJsonDocument for the values, once
 * with scanJsonLines for the line numbers that QJsonDocument does not keep. The two results are
 * joined by top-level key, by array position and by field name. Syntax errors and a wrong outer
 * shape end the reading early, while a wrong question or field is noted in problems and the loop
 * goes on. Values are sorted by type only; their meaning is left to the later row check.
 */
#include "core/bank/bankjson.h"

#include "core/bank/jsonlines.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace mirevo::bankfile {

namespace {

int lineAtByte(const QByteArray &bytes, qsizetype offset)
{
    return int(bytes.left(qMin(offset, bytes.size())).count('\n')) + 1;
}

} // namespace

QList<RawRow> readJsonRows(Problems &problems, const QByteArray &bytes, const QString &text)
{
    QList<RawRow> rows;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError) {
        problems.add(lineAtByte(bytes, error.offset),
                     QStringLiteral("JSON として読めません: %1").arg(error.errorString()));
        return rows;
    }
    // The scan expects valid JSON, so it runs only after the parser has accepted the bytes.
    const JsonLines lines = scanJsonLines(text);
    if (!document.isObject()) {
        problems.add(1, QStringLiteral("ファイル全体は {\"questions\": [ … ]} の形のオブジェクトです"));
        return rows;
    }
    const QJsonObject top = document.object();
    for (auto it = top.begin(); it != top.end(); ++it) {
        const int line = lines.topKeyLines.value(it.key(), 1);
        if (it.key() == u"format") {
            // toString() gives an empty string for a value of another type, so "format": 5 is
            // refused here too. A file without the key passes, because the loop sees only keys
            // that are present.
            if (it.value().toString() != u"mirevo-bank")
                problems.add(line, QStringLiteral("\"format\" は \"mirevo-bank\" です"));
        } else if (it.key() == u"version") {
            if (it.value().toDouble() != 1)
                problems.add(line, QStringLiteral("この版の mirevo-bank が読めるのは \"version\": 1 の問題集です"));
        } else if (it.key() != u"questions") {
            problems.add(line, QStringLiteral("知らない項目名「%1」(最上位には format, version, questions だけを書きます)")
                                   .arg(it.key()));
        }
    }
    const QJsonValue questions = top.value(QStringLiteral("questions"));
    if (!questions.isArray()) {
        problems.add(lines.topKeyLines.value(QStringLiteral("questions"), 1),
                     QStringLiteral("問題の並び \"questions\": [ … ] がありません"));
        return rows;
    }
    const QJsonArray array = questions.toArray();
    // Other top-level values are refused above, so the scan's elements are exactly the questions.
    const bool linesKnown = lines.elements.size() == array.size();
    for (qsizetype i = 0; i < array.size(); ++i) {
        const ElementLines element = linesKnown ? lines.elements[i] : ElementLines{1, {}, {}, {}};
        if (!array[i].isObject()) {
            problems.add(element.line, QStringLiteral("問題は { … } のオブジェクトで書きます"));
            continue;
        }
        // Keys repeated in the same spelling can come only from the scan, because the parsed
        // object holds one value per key.
        for (qsizetype k = 0; k < element.duplicateKeys.size(); ++k)
            problems.add(element.duplicateKeyLines[k],
                         QStringLiteral("項目「%1」が一つの問題に二度あります").arg(element.duplicateKeys[k]));
        RawRow row;
        row.line = element.line;
        const QJsonObject object = array[i].toObject();
        for (auto it = object.begin(); it != object.end(); ++it) {
            const int line = element.keyLines.value(it.key(), element.line);
            const FieldRule *rule = findField(it.key());
            if (!rule) {
                problems.add(line, unknownFieldReason(it.key()));
                continue;
            }
            // Catches one field written in two spellings, such as "id" and "ID". The parser keeps
            // both as separate keys, but findField maps them to the same rule name.
            if (row.fields.contains(rule->name)) {
                problems.add(line, QStringLiteral("項目「%1」が一つの問題に二度あります").arg(rule->name));
                continue;
            }
            RawValue value;
            value.line = line;
            const QJsonValue v = it.value();
            // Null and the empty string are left out of the row, so the later check treats them
            // like a key that was not written.
            if (v.isNull())
                continue;
            if (v.isString()) {
                value.text = v.toString();
                if (value.text.isEmpty())
                    continue;
            } else if (v.isDouble()) {
                value.type = RawValue::Number;
                value.number = v.toDouble();
            } else {
                // Booleans, arrays and objects keep only their type and line, which is enough for
                // the row check to refuse them at the right place.
                value.type = RawValue::Other;
            }
            row.fields.insert(rule->name, value);
        }
        rows.append(row);
    }
    return rows;
}

} // namespace mirevo::bankfile
