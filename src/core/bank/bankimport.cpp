/*
 * Reads a question bank folder, checks it and writes it into a database. readBank turns the JSON
 * or CSV file into RawRow records, and a RowChecker turns those into BankQuestion values. Problems
 * gather in a Reader instead of ending the run at the first one, and a single problem empties the
 * question list. writeBank then inserts or updates the questions in one transaction and leaves
 * stored questions that the bank lacks in place. It checks no field itself, so callers must look
 * at Bank::ok() first, as createDatabaseFromBank does.
 */
#include "core/bank/bankimport.h"

#include "core/bank/bankdomain.h"
#include "core/storage/database.h"
#include "core/storage/schema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringDecoder>


#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

namespace mirevo {

QString BankProblem::text() const
{
    return line > 0 ? QStringLiteral("%1:%2: %3").arg(file).arg(line).arg(reason)
                    : QStringLiteral("%1: %2").arg(file, reason);
}

namespace {

// ---------------------------------------------------------------------------------------------------------
// Fields

enum class Kind { WholeNumber, ShortText, LongText, Figure };

struct FieldRule
{
    QString name; // the spelling used in the database and in messages
    Kind kind;
    bool required;
};

// Both readers and RowChecker work from this table. The list is static, so pointers that findField
// returns into it stay valid and readCsv can keep one per column.
const QList<FieldRule> &fieldRules()
{
    static const QList<FieldRule> rules = {
        {QStringLiteral("ID"), Kind::WholeNumber, true},
        {QStringLiteral("EXAM_NAME"), Kind::ShortText, true},
        {QStringLiteral("NUMBER"), Kind::WholeNumber, true},
        {QStringLiteral("category_number"), Kind::WholeNumber, true},
        {QStringLiteral("CATEGORY"), Kind::ShortText, true},
        {QStringLiteral("category_main"), Kind::ShortText, true},
        {QStringLiteral("KEYWORD"), Kind::ShortText, false},
        {QStringLiteral("QUEST_STATE"), Kind::LongText, true},
        {QStringLiteral("QUEST_FIG"), Kind::Figure, false},
        {QStringLiteral("ANSWER"), Kind::LongText, true},
        {QStringLiteral("CORRECT"), Kind::ShortText, true},
        {QStringLiteral("EXPLAIN_STATE"), Kind::LongText, false},
        {QStringLiteral("EXPLAIN_FIG"), Kind::Figure, false},
        {QStringLiteral("POINT"), Kind::LongText, false},
    };
    return rules;
}

// Field names are case-insensitive, like the table's columns: "id" and "ID" are the same field.
const FieldRule *findField(const QString &name)
{
    for (const FieldRule &rule : fieldRules()) {
        if (rule.name.compare(name, Qt::CaseInsensitive) == 0)
            return &rule;
    }
    return nullptr;
}

// Known names that a bank may not set. They get a message of their own, since calling them unknown
// would mislead someone who has seen them in the database.
bool isLearnerField(const QString &name)
{
    for (const char *learner : {"HANTEI", "CKMARK", "study_date"}) {
        if (name.compare(QLatin1String(learner), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QString unknownFieldReason(const QString &name)
{
    if (isLearnerField(name))
        return QStringLiteral("%1 は学習者の記録なので問題集には書けません").arg(name);
    // Both values go into one arg call, which fills the places in a single pass: a field name that
    // itself contains "%2" is shown as it is and does not swallow the list of names.
    return QStringLiteral("知らない項目名「%1」(使える項目名は %2)")
        .arg(name, [] {
            QStringList names;
            for (const FieldRule &rule : fieldRules())
                names << rule.name;
            return names.join(QStringLiteral(", "));
        }());
}

// A field's value as read from the file, before any check.
struct RawValue
{
    // Other marks a JSON true, false, array or object. It is kept in the row so that RowChecker
    // reports a wrong type and not a missing field.
    enum Type { Text, Number, Other } type = Text;
    QString text;
    double number = 0;
    int line = 0;
};

struct RawRow
{
    int line = 0;
    QHash<QString, RawValue> fields; // by FieldRule::name; absent and empty values are left out
};

// The problem list that the readers and RowChecker share. The file name is copied into each
// problem when it is added, so readBank can point file at the folder just before reporting
// something about the folder.
struct Reader
{
    QString file;
    QList<BankProblem> problems;

    void problem(int line, const QString &reason) { problems.append({file, line, reason}); }
};

int lineAtByte(const QByteArray &bytes, qsizetype offset)
{
    return int(bytes.left(qMin(offset, bytes.size())).count('\n')) + 1;
}

// Lines that are not valid UTF-8. A newline byte never occurs inside a multi-byte UTF-8 sequence, so each
// line can be decoded on its own and the first damaged one named exactly.
QList<int> badUtf8Lines(const QByteArray &bytes)
{
    QList<int> lines;
    int line = 1;
    qsizetype start = 0;
    // The bound includes the size itself, so the piece after a final newline is looked at too; it
    // is empty and decodes without error. When no further newline is found, start ends up at size
    // + 1 and the loop stops.
    while (start <= bytes.size()) {
        qsizetype end = bytes.indexOf('\n', start);
        if (end < 0)
            end = bytes.size();
        // Stateless makes a sequence cut off at the end of the line an error at once; otherwise
        // the decoder would wait for the missing bytes in a next call.
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        // The result is assigned to a QString on purpose: decode returns a lazy object, and only
        // its conversion does the decoding that sets hasError.
        const QString ignored = decoder.decode(QByteArrayView(bytes).sliced(start, end - start));
        Q_UNUSED(ignored);
        if (decoder.hasError())
            lines.append(line);
        start = end + 1;
        ++line;
    }
    return lines;
}

// ---------------------------------------------------------------------------------------------------------
// JSON. QJsonDocument forgets where things were; this scan of the (already valid) text finds the line of
// each element of the "questions" array and of each key inside it, so that a problem points at its line.

struct ElementLines
{
    // The line where the element starts; keys without a known line fall back to it.
    int line = 0;
    QHash<QString, int> keyLines;
    // The two lists run in parallel: entry k of one belongs to entry k of the other.
    QStringList duplicateKeys;
    QList<int> duplicateKeyLines;
};

struct JsonLines
{
    QHash<QString, int> topKeyLines;
    QList<ElementLines> elements; // elements of the one array at the top level, in order
};

// Walks the text once, keeping the open brackets on a stack. In {"questions": [{"ID": 1}]} the
// colon after "questions" comes at depth 1 and records a top-level key, the second { starts an
// element at depth 2, and the colon after "ID" comes at depth 3 and records a key of that element.
// No syntax is checked here, so readJson calls it only after QJsonDocument has accepted the file.
JsonLines scanJson(const QString &text)
{
    JsonLines result;
    QList<QChar> stack;
    int line = 1;
    bool inString = false;
    bool escaped = false;
    QString current;
    QString lastString;
    int lastStringLine = 0;
    bool stringMayBeKey = false;
    bool expectElement = false;

    auto isQuestionElementLevel = [&] { return stack.size() == 2 && stack[0] == u'{' && stack[1] == u'['; };

    for (const QChar c : text) {
        if (inString) {
            if (c == u'\n')
                ++line;
            if (escaped) {
                escaped = false;
                current += c;
            } else if (c == u'\\') {
                // Escapes stay in the string as written; the flag only keeps an escaped quote from
                // ending it. A key spelled with an escape is therefore stored in its raw form, is
                // not found under its decoded name, and is reported at the line of its question.
                escaped = true;
                current += c;
            } else if (c == u'"') {
                inString = false;
                lastString = current;
                stringMayBeKey = true;
            } else {
                current += c;
            }
            continue;
        }
        if (c == u'\n')
            ++line;
        if (c.isSpace())
            continue;
        // The first character after "[" or "," at this level starts an element, whatever its kind,
        // so that strings or numbers placed among the questions are counted too. The "]" of an
        // empty array starts none. This must come before the bracket is pushed below, since after
        // that the level is no longer the array's.
        if (expectElement && isQuestionElementLevel() && c != u']') {
            result.elements.append(ElementLines{line, {}, {}, {}});
            expectElement = false;
        }
        // A string is a key only when a colon is the next character apart from white space. The
        // flag is cleared right after this test, so it lasts for one character and a string value
        // followed by a comma is not taken for a key.
        if (c == u':' && stringMayBeKey) {
            if (stack.size() == 1) {
                result.topKeyLines.insert(lastString, lastStringLine);
            } else if (stack.size() == 3 && stack[0] == u'{' && stack[1] == u'[' && stack[2] == u'{'
                       && !result.elements.isEmpty()) {
                ElementLines &element = result.elements.last();
                // The first place of a key is kept as its line. Repeats are noted here because a
                // QJsonObject holds each key once and can no longer show them.
                if (element.keyLines.contains(lastString)) {
                    element.duplicateKeys.append(lastString);
                    element.duplicateKeyLines.append(lastStringLine);
                } else {
                    element.keyLines.insert(lastString, lastStringLine);
                }
            }
        }
        stringMayBeKey = false;
        if (c == u'"') {
            inString = true;
            current.clear();
            lastStringLine = line;
        } else if (c == u'{' || c == u'[') {
            stack.append(c);
            if (isQuestionElementLevel())
                expectElement = true;
        } else if (c == u'}' || c == u']') {
            if (!stack.isEmpty())
                stack.removeLast();
        } else if (c == u',' && isQuestionElementLevel()) {
            expectElement = true;
        }
    }
    return result;
}

QList<RawRow> readJson(Reader &reader, const QByteArray &bytes, const QString &text)
{
    QList<RawRow> rows;
    QJsonParseError error;
    // The parser gets the bytes and not the decoded text, so that error.offset is a byte offset,
    // as lineAtByte expects.
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError) {
        reader.problem(lineAtByte(bytes, error.offset),
                       QStringLiteral("JSON として読めません: %1").arg(error.errorString()));
        return rows;
    }
    const JsonLines lines = scanJson(text);
    if (!document.isObject()) {
        reader.problem(1, QStringLiteral("ファイル全体は {\"questions\": [ … ]} の形のオブジェクトです"));
        return rows;
    }
    const QJsonObject top = document.object();
    for (auto it = top.begin(); it != top.end(); ++it) {
        const int line = lines.topKeyLines.value(it.key(), 1);
        if (it.key() == u"format") {
            if (it.value().toString() != u"mirevo-bank")
                reader.problem(line, QStringLiteral("\"format\" は \"mirevo-bank\" です"));
        } else if (it.key() == u"version") {
            if (it.value().toDouble() != 1)
                reader.problem(line, QStringLiteral("この版の mirevo-bank が読めるのは \"version\": 1 の問題集です"));
        } else if (it.key() != u"questions") {
            reader.problem(line, QStringLiteral("知らない項目名「%1」(最上位には format, version, questions だけを書きます)")
                                     .arg(it.key()));
        }
    }
    const QJsonValue questions = top.value(QStringLiteral("questions"));
    // A missing key gives an undefined value, which is no array, so this one test covers an absent
    // list and one of the wrong type.
    if (!questions.isArray()) {
        reader.problem(lines.topKeyLines.value(QStringLiteral("questions"), 1),
                       QStringLiteral("問題の並び \"questions\": [ … ] がありません"));
        return rows;
    }
    const QJsonArray array = questions.toArray();
    // Other top-level values are refused above, so the scan's elements are exactly the questions.
    const bool linesKnown = lines.elements.size() == array.size();
    for (qsizetype i = 0; i < array.size(); ++i) {
        const ElementLines element = linesKnown ? lines.elements[i] : ElementLines{1, {}, {}, {}};
        if (!array[i].isObject()) {
            reader.problem(element.line, QStringLiteral("問題は { … } のオブジェクトで書きます"));
            continue;
        }
        for (qsizetype k = 0; k < element.duplicateKeys.size(); ++k)
            reader.problem(element.duplicateKeyLines[k],
                           QStringLiteral("項目「%1」が一つの問題に二度あります").arg(element.duplicateKeys[k]));
        RawRow row;
        row.line = element.line;
        const QJsonObject object = array[i].toObject();
        for (auto it = object.begin(); it != object.end(); ++it) {
            const int line = element.keyLines.value(it.key(), element.line);
            const FieldRule *rule = findField(it.key());
            if (!rule) {
                reader.problem(line, unknownFieldReason(it.key()));
                continue;
            }
            // Catches two spellings of one field, such as "id" and "ID". They are different keys
            // to JSON and to the scan, but findField gives both the same rule.
            if (row.fields.contains(rule->name)) {
                reader.problem(line, QStringLiteral("項目「%1」が一つの問題に二度あります").arg(rule->name));
                continue;
            }
            RawValue value;
            value.line = line;
            const QJsonValue v = it.value();
            // A null, like an empty string below, is treated as if the key were not there.
            // RowChecker::value then reports it if the field is required.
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
                value.type = RawValue::Other;
            }
            row.fields.insert(rule->name, value);
        }
        rows.append(row);
    }
    return rows;
}

// ---------------------------------------------------------------------------------------------------------
// CSV as spreadsheets save it (RFC 4180): a header row of field names, comma-separated cells, a cell in
// double quotes may hold commas, line breaks and doubled quotes.

struct CsvRecord
{
    // The line where the record starts. Quoted cells may contain line breaks, so this cannot be
    // worked out from the record's index.
    int line = 0;
    QStringList cells;
};

// Goes through the text character by character, inside or outside quotes. The record 1,"a ""b"",
// c",x gives the three cells 1, a "b", c and x: the comma inside the quotes belongs to the cell
// and each doubled quote becomes one. A blank line gives a record with one empty cell, which
// readCsv skips.
QList<CsvRecord> parseCsv(Reader &reader, const QString &text)
{
    QList<CsvRecord> records;
    CsvRecord record{1, {}};
    QString cell;
    bool quoted = false;
    bool cellStarted = false;
    int line = 1;
    int quoteLine = 0;
    auto endCell = [&] {
        record.cells.append(cell);
        cell.clear();
        cellStarted = false;
    };
    auto endRecord = [&](int nextLine) {
        endCell();
        records.append(record);
        record = CsvRecord{nextLine, {}};
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == u'"') {
                // Looks one character ahead: two quotes stand for one and the second is skipped,
                // while a single one closes the quoted part.
                if (i + 1 < text.size() && text[i + 1] == u'"') {
                    cell += u'"';
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                if (c == u'\n')
                    ++line;
                cell += c;
            }
            continue;
        }
        // A quote opens a quoted cell only as its first character. Later in the cell, as in 5"x,
        // it is ordinary text.
        if (c == u'"' && !cellStarted) {
            quoted = true;
            cellStarted = true;
            quoteLine = line;
        } else if (c == u',') {
            endCell();
        } else if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
            // Drops the carriage return of a CR LF pair outside quotes, so the newline alone ends
            // the record and the last cell carries no stray character. Inside quotes the pair
            // stays until normalizedText.
            continue;
        } else if (c == u'\n') {
            ++line;
            endRecord(line);
        } else {
            cell += c;
            cellStarted = true;
        }
    }
    if (quoted)
        reader.problem(quoteLine, QStringLiteral("引用符 \" で始まったセルが閉じていません"));
    // Stores a last record that has no newline after it. When the text ends in a newline both are
    // empty, and no extra record appears.
    if (!cell.isEmpty() || !record.cells.isEmpty())
        endRecord(line);
    return records;
}

QList<RawRow> readCsv(Reader &reader, const QString &text)
{
    QList<RawRow> rows;
    const QList<CsvRecord> records = parseCsv(reader, text);
    if (records.isEmpty()) {
        reader.problem(1, QStringLiteral("見出しの行がありません"));
        return rows;
    }
    const CsvRecord &header = records.first();
    // One entry per header cell, null for a column to ignore. Null entries must be kept, because
    // cells find their field by position.
    QList<const FieldRule *> columns;
    QSet<QString> seen;
    for (const QString &rawName : header.cells) {
        const QString name = rawName.trimmed();
        const FieldRule *rule = findField(name);
        // A column without a name is ignored silently; one with an unknown name is reported and
        // then ignored.
        if (!rule && !name.isEmpty())
            reader.problem(header.line, unknownFieldReason(name));
        if (rule && seen.contains(rule->name)) {
            reader.problem(header.line, QStringLiteral("列「%1」が二つあります").arg(rule->name));
            rule = nullptr;
        }
        if (rule)
            seen.insert(rule->name);
        columns.append(rule);
    }
    for (const FieldRule &rule : fieldRules()) {
        if (rule.required && !seen.contains(rule.name))
            reader.problem(header.line, QStringLiteral("列「%1」がありません").arg(rule.name));
    }
    for (qsizetype r = 1; r < records.size(); ++r) {
        const CsvRecord &record = records[r];
        // Spreadsheets often save rows that are empty but for the separators.
        if (std::all_of(record.cells.begin(), record.cells.end(), [](const QString &c) { return c.trimmed().isEmpty(); }))
            continue;
        // A record with a missing or extra cell is skipped whole, since its values might land in
        // the wrong fields and bring further misleading problems.
        if (record.cells.size() != columns.size()) {
            reader.problem(record.line, QStringLiteral("セルの数が見出しと違います (見出しは %1 列、この行は %2 列)")
                                            .arg(columns.size())
                                            .arg(record.cells.size()));
            continue;
        }
        RawRow row;
        row.line = record.line;
        for (qsizetype c = 0; c < columns.size(); ++c) {
            // Empty cells are left out, so a required field with an empty cell is reported as
            // missing. The cell text is not trimmed here, which leaves spaces in long texts as
            // they were written.
            if (!columns[c] || record.cells[c].isEmpty())
                continue;
            row.fields.insert(columns[c]->name, RawValue{RawValue::Text, record.cells[c], 0, record.line});
        }
        rows.append(row);
    }
    return rows;
}

// ---------------------------------------------------------------------------------------------------------
// Checks of one row

QString normalizedText(QString text)
{
    // CR LF pairs go first. In the other order "a", CR, LF, "b" would become two line breaks, and
    // checkAnswerLines would count an extra line.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    return text;
}

class RowChecker
{
public:
    // numbersAreNumbers: the bank file has a number type (JSON), so a number written as a text is a fault;
    // a spreadsheet's CSV has text cells only.
    RowChecker(Reader &reader, const QDir &folder, QHash<QString, QByteArray> &figures, const ImageCheck &imageCheck,
               bool numbersAreNumbers)
        : m_reader(reader), m_folder(folder), m_figures(figures), m_imageCheck(imageCheck),
          m_numbersAreNumbers(numbersAreNumbers)
    {
    }

    // Goes through all the fields even after one has failed, so a single run reports as many
    // problems as it can. The question is returned only if no field failed. idLines belongs to the
    // caller and must be the same for all rows of a bank, as it is what finds repeated IDs.
    std::optional<BankQuestion> check(const RawRow &row, QHash<qint64, int> &idLines)
    {
        m_row = &row;
        m_ok = true;
        BankQuestion q;
        q.file = m_reader.file;
        q.line = row.line;

        const auto id = wholeNumber(QStringLiteral("ID"), 1);
        if (id) {
            q.id = *id;
            if (idLines.contains(q.id))
                fail(QStringLiteral("ID"), QStringLiteral("ID %1 は %2 行目の問題と重複しています").arg(q.id).arg(idLines[q.id]));
            else
                idLines.insert(q.id, lineOf(QStringLiteral("ID")));
        }

        q.examName = shortText(QStringLiteral("EXAM_NAME"));
        if (!q.examName.isEmpty() && !examNames().contains(q.examName))
            fail(QStringLiteral("EXAM_NAME"),
                 QStringLiteral("EXAM_NAME「%1」は試験名の一覧にありません (「2023年プロマネ1」〜「2009年プロマネ2」、"
                                "「2008年プロマネ」〜「2004年プロマネ」)")
                     .arg(q.examName));

        if (const auto number = wholeNumber(QStringLiteral("NUMBER"), 1))
            q.number = int(*number);

        q.category = shortText(QStringLiteral("CATEGORY"));
        q.categoryMain = shortText(QStringLiteral("category_main"));
        if (const auto number = wholeNumber(QStringLiteral("category_number"), 1)) {
            // The value is capped before it is narrowed to int: 4294967297 would otherwise wrap to
            // 1 and pass as a real category. As 1000 it finds none, and the message still shows
            // the number as written.
            const MiddleCategory *middle = middleCategory(int(qMin<qint64>(*number, 1000)));
            if (!middle) {
                fail(QStringLiteral("category_number"),
                     QStringLiteral("category_number は 1 から 23 の整数です (「%1」)").arg(*number));
            } else {
                q.categoryNumber = middle->number;
                // An empty name has been reported already as missing or blank, so only a name that
                // was given is compared. The same holds for category_main below.
                if (!q.category.isEmpty() && q.category != middle->name)
                    fail(QStringLiteral("CATEGORY"),
                         QStringLiteral("CATEGORY「%1」は category_number %2 の中分類「%3」と一致しません")
                             .arg(q.category)
                             .arg(middle->number)
                             .arg(middle->name));
                if (!q.categoryMain.isEmpty() && q.categoryMain != middle->large)
                    fail(QStringLiteral("category_main"),
                         QStringLiteral("category_main「%1」は中分類「%2」の大分類「%3」と一致しません")
                             .arg(q.categoryMain, middle->name, middle->large));
            }
        }

        q.keyword = shortText(QStringLiteral("KEYWORD"));
        q.questState = longText(QStringLiteral("QUEST_STATE"));
        q.answer = longText(QStringLiteral("ANSWER"));
        // A blank answer has its own report, and complaining about its line count as well would
        // add nothing.
        if (!q.answer.trimmed().isEmpty())
            checkAnswerLines(q.answer);
        q.correct = shortText(QStringLiteral("CORRECT"));
        static const QStringList choices = {QStringLiteral("ア"), QStringLiteral("イ"), QStringLiteral("ウ"),
                                            QStringLiteral("エ")};
        if (!q.correct.isEmpty() && !choices.contains(q.correct))
            fail(QStringLiteral("CORRECT"), QStringLiteral("CORRECT は ア・イ・ウ・エ のどれか一つです (「%1」)").arg(q.correct));
        q.explainState = longText(QStringLiteral("EXPLAIN_STATE"));
        q.point = longText(QStringLiteral("POINT"));
        q.questFig = figure(QStringLiteral("QUEST_FIG"), &q.questFigName);
        q.explainFig = figure(QStringLiteral("EXPLAIN_FIG"), &q.explainFigName);

        if (!m_ok)
            return std::nullopt;
        return q;
    }

private:
    // The name must be one of those in fieldRules, because the result of findField is used without
    // a null test. It must also have the exact spelling there: findField ignores case, but looking
    // a field up in the row does not.
    const FieldRule &rule(const QString &name) const { return *findField(name); }
    int lineOf(const QString &name) const
    {
        // A field that is not in the row has no line of its own, so its problem is shown at the
        // start of the row.
        const auto it = m_row->fields.constFind(name);
        return it != m_row->fields.cend() && it->line > 0 ? it->line : m_row->line;
    }
    void fail(const QString &name, const QString &reason)
    {
        m_reader.problem(lineOf(name), reason);
        m_ok = false;
    }
    // The value when present; reports a missing required field.
    const RawValue *value(const QString &name)
    {
        // The pointer leads into the current row and is good only while that row is being checked.
        // Null means absent, and for a required field the failure is already recorded, so callers
        // just return.
        const auto it = m_row->fields.constFind(name);
        if (it == m_row->fields.cend()) {
            if (rule(name).required)
                fail(name, QStringLiteral("%1 がありません").arg(name));
            return nullptr;
        }
        return &*it;
    }

    // Gives the number, or nothing after recording why not. An absent optional field would give
    // nothing without a failure. A value of type Other passes both conversions untouched and is
    // refused at the end with an empty text in the message.
    std::optional<qint64> wholeNumber(const QString &name, qint64 minimum)
    {
        const RawValue *v = value(name);
        if (!v)
            return std::nullopt;
        std::optional<qint64> n;
        QString shown;
        if (v->type == RawValue::Number) {
            shown = QString::number(v->number, 'g', 17);
            // A double holds whole numbers exactly up to 2^53, about 9.007e15, so below 9.0e15 the
            // conversion loses nothing. 2.5 is refused because its floor is 2, and the range test
            // keeps the cast to qint64 from overflowing.
            if (std::isfinite(v->number) && std::floor(v->number) == v->number && std::fabs(v->number) < 9.0e15)
                n = qint64(v->number);
        } else if (v->type == RawValue::Text && m_numbersAreNumbers) {
            fail(name, QStringLiteral("%1 は数値で書きます。\"\" で囲みません (「\"%2\"」)").arg(name, v->text));
            return std::nullopt;
        } else if (v->type == RawValue::Text) {
            shown = v->text;
            bool ok = false;
            // Spaces around the digits are allowed, so " 12 " gives 12. "12.0" is not a whole
            // number in this form and is refused, as is a value too large for 64 bits.
            const qint64 parsed = v->text.trimmed().toLongLong(&ok);
            if (ok)
                n = parsed;
        }
        if (!n || *n < minimum) {
            fail(name, QStringLiteral("%1 は正の整数です (「%2」)").arg(name, shown));
            return std::nullopt;
        }
        return n;
    }

    // An absent field and a value of the wrong type both give an empty string; the second is
    // recorded as a failure here. Line breaks come out as single newlines.
    QString text(const QString &name)
    {
        const RawValue *v = value(name);
        if (!v)
            return {};
        if (v->type != RawValue::Text) {
            fail(name, QStringLiteral("%1 は文字列 \"…\" で書きます").arg(name));
            return {};
        }
        return normalizedText(v->text);
    }
    // Short fields are compared with fixed lists; spaces around them (common in spreadsheet cells) are
    // not part of the value.
    QString shortText(const QString &name)
    {
        const QString t = text(name).trimmed();
        // Catches a value made of spaces only, as readers leave empty ones out. Testing that the
        // field is in the row avoids a second report for one that value() has already called
        // missing.
        if (t.isEmpty() && rule(name).required && m_row->fields.contains(name))
            fail(name, QStringLiteral("%1 が空です").arg(name));
        return t;
    }
    QString longText(const QString &name)
    {
        // Trimming serves the blank test alone. The text is returned with its leading spaces and
        // line breaks, which are part of how it is shown.
        const QString t = text(name);
        if (t.trimmed().isEmpty() && rule(name).required && m_row->fields.contains(name))
            fail(name, QStringLiteral("%1 が空です").arg(name));
        return t;
    }

    // The study page shows the choices as they are written and the learner picks a letter from the list
    // beside them: the four lines must carry the four letters, in order, each with its full-width space.
    void checkAnswerLines(const QString &answer)
    {
        // Four choices ending in a line break split into five pieces, the last one blank, and that
        // one is dropped. Blank lines before or between the choices still count, so such an answer
        // fails.
        QStringList lines = answer.split(u'\n');
        while (lines.size() > 4 && lines.last().trimmed().isEmpty())
            lines.removeLast(); // a line break after the last choice
        static const QStringList starts = {QStringLiteral("ア　"), QStringLiteral("イ　"), QStringLiteral("ウ　"),
                                           QStringLiteral("エ　")};
        const QString rule = QStringLiteral("ANSWER は 4 行で、各行を「ア　」「イ　」「ウ　」「エ　」(全角空白) で始めます");
        if (lines.size() != 4) {
            fail(QStringLiteral("ANSWER"), rule + QStringLiteral(" (%1 行あります)").arg(lines.size()));
            return;
        }
        // Stops at the first line that does not match: if one choice is left out of place, the
        // ones after it would usually be wrong as well.
        for (int i = 0; i < 4; ++i)
            if (!lines[i].startsWith(starts[i])) {
                fail(QStringLiteral("ANSWER"), rule + QStringLiteral(" (%1 行目「%2」)").arg(i + 1).arg(lines[i].left(10)));
                return;
            }
    }

    // Returns the PNG bytes and stores the path as written through figureName. Empty bytes mean
    // that the row names no figure or that a failure was recorded, and m_ok tells these apart.
    QByteArray figure(const QString &name, QString *figureName)
    {
        const QString path = shortText(name);
        *figureName = path;
        if (path.isEmpty())
            return {};
        // The cleaned path is also the key of the cache, so "a/../b.png" and "b.png" share one
        // entry. Cleaning shows where a path leads as well: "x/../../b.png" becomes "../b.png" and
        // is refused.
        const QString clean = QDir::cleanPath(path);
        if (QDir::isAbsolutePath(path) || clean == u".." || clean.startsWith(QStringLiteral("../"))) {
            fail(name, QStringLiteral("%1 の図「%2」は問題集のフォルダの中を指す相対パスで書きます").arg(name, path));
            return {};
        }
        // Each file is read and checked once however many rows name it; its problem is reported for every
        // one of them.
        if (!m_figures.contains(clean)) {
            QFile file(m_folder.filePath(clean));
            const QFileInfo info(file.fileName());
            QByteArray bytes;
            QString problem;
            // The order of the tests matters. A missing file is named as such before its links are
            // followed, and the size is tested before anything is read into memory. Sizes are
            // rounded up to whole KB, so a file one byte over the limit shows as 4097 KB against
            // 4096 and not as equal to it.
            if (!info.isFile())
                problem = QStringLiteral("がありません");
            else if (!insideFolder(info))
                problem = QStringLiteral("は問題集のフォルダの外を指しています (リンクの先が外にあります)");
            else if (info.size() > kMaxFigureBytes)
                problem = QStringLiteral("はファイルが大きすぎます (%1 KB、上限 %2 KB)")
                              .arg((info.size() + 1023) / 1024)
                              .arg(kMaxFigureBytes / 1024);
            else if (!file.open(QIODevice::ReadOnly))
                problem = QStringLiteral("を読めません: %1").arg(file.errorString());
            else if (const QString why = m_imageCheck(bytes = file.readAll()); !why.isEmpty())
                problem = QStringLiteral("は PNG 画像として読めません: %1").arg(why);
            // The two entries must be made together: m_figures alone decides whether a file has
            // been looked at, and m_figureProblems is then relied on to tell whether it failed.
            m_figures.insert(clean, problem.isEmpty() ? bytes : QByteArray());
            m_figureProblems.insert(clean, problem);
        }
        if (const QString problem = m_figureProblems.value(clean); !problem.isEmpty()) {
            fail(name, QStringLiteral("%1 の図「%2」").arg(name, path) + problem);
            return {};
        }
        return m_figures.value(clean);
    }

    // The file itself, links followed, lies in the bank folder: a link may not carry a figure in from
    // anywhere on the disk.
    bool insideFolder(const QFileInfo &info) const
    {
        // canonicalFilePath resolves links and gives an empty string for a path that does not
        // exist, hence the test for an empty folder: without it, the prefix would be "/" and match
        // any absolute path. The added slash keeps a folder named bank from matching a neighbour
        // named bank2.
        const QString folder = QFileInfo(m_folder.path()).canonicalFilePath();
        const QString file = info.canonicalFilePath();
        return !folder.isEmpty() && file.startsWith(folder + u'/');
    }

    // The reader, the figure cache and the image check are held by reference and must outlive the
    // checker; in readBank they do.
    Reader &m_reader;
    QDir m_folder;
    QHash<QString, QByteArray> &m_figures;
    const ImageCheck &m_imageCheck;
    QHash<QString, QString> m_figureProblems;
    // Set at the start of check() together with m_ok. The private helpers depend on both, so they
    // work only during a check.
    const RawRow *m_row = nullptr;
    bool m_ok = true;
    bool m_numbersAreNumbers = false;
};

// ---------------------------------------------------------------------------------------------------------
// PNG

} // namespace

// Failures that leave nothing to read return early through finish(). From the rows on, checking
// continues after a problem so that one run can list them all. imageCheck is called without a test
// for being empty, so it must be set if rows name figures; progress may be empty.
Bank readBank(const QString &folder, const ImageCheck &imageCheck, const BankProgress &progress)
{
    Bank bank;
    const QDir dir(folder);
    const QString jsonPath = dir.filePath(kBankJsonFile);
    const QString csvPath = dir.filePath(kBankCsvFile);
    const bool haveJson = QFileInfo(jsonPath).isFile(), haveCsv = QFileInfo(csvPath).isFile();
    // With neither file or with both, this is the JSON path. The problem then reported names the
    // folder, as reader.file is changed for it and bank.file is not.
    bank.file = haveCsv && !haveJson ? csvPath : jsonPath;
    Reader reader{bank.file, {}};
    auto finish = [&] {
        bank.problems = reader.problems;
        return bank;
    };
    if (!QFileInfo(folder).isDir()) {
        reader.file = folder;
        reader.problem(0, QFileInfo::exists(folder)
                              ? QStringLiteral("フォルダではなくファイルです。問題集は %1 または %2 の入ったフォルダで指定します")
                                    .arg(kBankJsonFile, kBankCsvFile)
                              : QStringLiteral("問題集のフォルダがありません"));
        return finish();
    }
    // Equal values mean both files or neither. Two files are refused because nothing tells which
    // of them is current.
    if (haveJson == haveCsv) {
        reader.file = dir.path();
        reader.problem(0, haveJson ? QStringLiteral("%1 と %2 の両方があります。どちらか一つにしてください")
                                         .arg(kBankJsonFile, kBankCsvFile)
                                   : QStringLiteral("問題のファイル %1 または %2 がありません").arg(kBankJsonFile, kBankCsvFile));
        return finish();
    }
    QFile file(bank.file);
    if (!file.open(QIODevice::ReadOnly)) {
        reader.problem(0, QStringLiteral("読めません: %1").arg(file.errorString()));
        return finish();
    }
    QByteArray bytes = file.readAll();
    // Spreadsheets write a byte order mark in front of UTF-8; it is no part of the first field name.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    // Damaged bytes must be found before decoding, as fromUtf8 quietly puts replacement characters
    // in their place. Removing the byte order mark first does not shift the line numbers, since it
    // contains no newline.
    const QList<int> badLines = badUtf8Lines(bytes);
    for (int line : badLines)
        reader.problem(line, QStringLiteral("UTF-8 として読めない文字があります (文字コードを UTF-8 にして保存してください)"));
    if (!badLines.isEmpty())
        return finish();
    const QString text = QString::fromUtf8(bytes);

    const QList<RawRow> rows = haveJson ? readJson(reader, bytes, text) : readCsv(reader, text);
    // Reached for an empty "questions" array or a CSV with only a header. If a problem has already
    // been reported, it explains the lack of rows by itself.
    if (rows.isEmpty() && reader.problems.isEmpty())
        reader.problem(0, QStringLiteral("問題が一つもありません"));

    QHash<QString, QByteArray> figures;
    // One checker serves all rows, so that a figure named by several of them is read once.
    RowChecker checker(reader, dir, figures, imageCheck, haveJson);
    QHash<qint64, int> idLines;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (auto question = checker.check(rows[i], idLines))
            bank.questions.append(*question);
        if (progress)
            progress(QStringLiteral("検査"), int(i + 1), int(rows.size()));
    }
    // Problems were added in stages, first by the reader and then by the checker. Sorting puts
    // them in file order, and the stable sort keeps those of one line in the order they were
    // found.
    std::stable_sort(reader.problems.begin(), reader.problems.end(),
                     [](const BankProblem &a, const BankProblem &b) { return a.line < b.line; });
    // Rows that passed are dropped too, so a caller that overlooks the problems has no half bank
    // to write.
    if (!reader.problems.isEmpty())
        bank.questions.clear();
    return finish();
}

// -------------------------------------------------------------------------------------------------------------
// Writing

namespace {

// Optional texts are stored as NULL when empty. The null variant still carries the QString type,
// as the one in blobOrNull carries QByteArray.
QVariant textOrNull(const QString &text)
{
    return text.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(text);
}

QVariant blobOrNull(const QByteArray &bytes)
{
    return bytes.isEmpty() ? QVariant(QMetaType::fromType<QByteArray>()) : QVariant(bytes);
}

QSqlQuery prepared(Database &db, const QString &sql)
{
    QSqlQuery query(db.handle());
    // Has to be set before the query is executed. The rows are read once from front to back, so
    // the driver need not keep earlier ones.
    query.setForwardOnly(true);
    if (!query.prepare(sql))
        throw DbError(query.lastError().text());
    return query;
}

void run(QSqlQuery &query)
{
    if (!query.exec())
        throw DbError(query.lastError().text());
}

// Makes the names that bindBankFields uses: EXAM_NAME becomes ":exam_name". The SQL is built from
// the schema's field list but the binding is written out by hand, so a field added to one needs
// adding to the other.
QString placeholder(const QString &field)
{
    return u':' + field.toLower();
}

// Serves both the INSERT and the UPDATE. In the UPDATE, :id picks the row in the WHERE clause and
// the other values go into the SET list.
void bindBankFields(QSqlQuery &query, const BankQuestion &q)
{
    query.bindValue(QStringLiteral(":id"), q.id);
    query.bindValue(QStringLiteral(":exam_name"), q.examName);
    query.bindValue(QStringLiteral(":number"), q.number);
    query.bindValue(QStringLiteral(":category_number"), q.categoryNumber);
    query.bindValue(QStringLiteral(":category"), q.category);
    query.bindValue(QStringLiteral(":category_main"), q.categoryMain);
    query.bindValue(QStringLiteral(":keyword"), textOrNull(q.keyword));
    query.bindValue(QStringLiteral(":quest_state"), q.questState);
    query.bindValue(QStringLiteral(":quest_fig"), blobOrNull(q.questFig));
    query.bindValue(QStringLiteral(":answer"), q.answer);
    query.bindValue(QStringLiteral(":correct"), q.correct);
    query.bindValue(QStringLiteral(":explain_state"), textOrNull(q.explainState));
    query.bindValue(QStringLiteral(":explain_fig"), blobOrNull(q.explainFig));
    query.bindValue(QStringLiteral(":point"), textOrNull(q.point));
}

// The stored bank fields equal the question's (a missing text and an empty one are the same).
bool sameBankFields(const QSqlQuery &row, const BankQuestion &q)
{
    // The columns are read by position, in the order of schema::bankFields() without ID: 0 is the
    // exam name and 12 the point. A change of that order must be made here too, or unchanged
    // questions would be compared with the wrong columns.
    auto text = [&](int i) { return row.value(i).isNull() ? QString() : row.value(i).toString(); };
    return text(0) == q.examName && row.value(1).toLongLong() == q.number
        && row.value(2).toLongLong() == q.categoryNumber && text(3) == q.category && text(4) == q.categoryMain
        && text(5) == q.keyword && text(6) == q.questState && row.value(7).toByteArray() == q.questFig
        && text(8) == q.answer && text(9) == q.correct && text(10) == q.explainState
        && row.value(11).toByteArray() == q.explainFig && text(12) == q.point;
}

// SQLite keeps these side files next to the database. Leaving an old log behind could disturb a
// new database made later under the same name. Files that do not exist are passed over, as the
// result of remove is ignored.
void removeDatabaseFiles(const QString &path)
{
    for (const char *suffix : {"", "-wal", "-shm", "-journal"})
        QFile::remove(path + QLatin1String(suffix));
}

} // namespace

// Brings the question table in line with the bank and counts what it did. With IDs 1, 2 and 3
// stored and 2, 3 and 4 in the bank, 4 is added, 2 and 3 are compared and updated only where they
// differ, and 1 is listed as kept.
BankSummary writeBank(Database &db, const QList<BankQuestion> &questions, const BankProgress &progress)
{
    BankSummary summary;
    db.transaction([&] {
        QSet<qint64> existing;
        {
            // The inner block ends this query before the statements below start writing to the
            // same table.
            QSqlQuery ids = db.exec(Statement(QStringLiteral("SELECT ID FROM %1").arg(schema::kQuestionTable)));
            while (ids.next())
                existing.insert(ids.value(0).toLongLong());
        }

        QStringList fields = schema::bankFields();
        QStringList placeholders, assignments, stored;
        for (const QString &field : fields) {
            placeholders << placeholder(field);
            // ID is the key that finds the row, so it is inserted but neither updated nor
            // compared.
            if (field != u"ID") {
                assignments << field + u'=' + placeholder(field);
                stored << field;
            }
        }
        QSqlQuery insert = prepared(db, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                            .arg(schema::kQuestionTable, fields.join(u','), placeholders.join(u',')));
        // Only the bank fields: HANTEI, CKMARK and study_date are the learner's.
        QSqlQuery update = prepared(db, QStringLiteral("UPDATE %1 SET %2 WHERE ID=:id")
                                            .arg(schema::kQuestionTable, assignments.join(u',')));
        QSqlQuery current = prepared(db, QStringLiteral("SELECT %1 FROM %2 WHERE ID=:id")
                                             .arg(stored.join(u','), schema::kQuestionTable));

        QSet<qint64> inBank;
        for (qsizetype i = 0; i < questions.size(); ++i) {
            const BankQuestion &q = questions[i];
            inBank.insert(q.id);
            if (!existing.contains(q.id)) {
                bindBankFields(insert, q);
                run(insert);
                ++summary.added;
                // Should the same ID come again later in the list, it is then compared and updated
                // instead of being inserted a second time.
                existing.insert(q.id);
            } else {
                current.bindValue(QStringLiteral(":id"), q.id);
                run(current);
                // Comparing first means that an unchanged question, figures included, is not
                // written again and that the summary can tell changed from unchanged.
                const bool same = current.next() && sameBankFields(current, q);
                // Resets the SELECT, so that it is no longer active while the UPDATE runs and can
                // be bound again for the next question.
                current.finish();
                if (same) {
                    ++summary.unchanged;
                } else {
                    bindBankFields(update, q);
                    run(update);
                    ++summary.changed;
                }
            }
            if (progress)
                progress(QStringLiteral("書き込み"), int(i + 1), int(questions.size()));
        }
        // Stored questions that the bank no longer has are reported and not deleted. A QSet has no
        // order, so the list is sorted to read the same each time.
        for (qint64 id : std::as_const(existing)) {
            if (!inBank.contains(id))
                summary.kept.append(id);
        }
        std::sort(summary.kept.begin(), summary.kept.end());
        // The planner's statistics follow the new bank (how many questions per exam, category, ...),
        // in the same transaction, so they never describe a bank that was not written.
        db.exec(Statement("ANALYZE"));
    });
    return summary;
}

BankSummary createBankDatabase(const QString &path, const QList<BankQuestion> &questions,
                               const BankProgress &progress)
{
    // This test must stay outside the try block: its exception would otherwise reach the handler,
    // which would delete the very database it is meant to protect.
    if (QFileInfo::exists(path))
        throw DbError(QStringLiteral("データベースが既にあります (学習の記録を守るため作り直しません): %1").arg(path));
    try {
        // db is local to the try block, so it goes out of scope before the handler removes the
        // files. After a failure no half-made database is left to block the next attempt.
        auto db = Database::createNew(path);
        return writeBank(*db, questions, progress);
    } catch (...) {
        removeDatabaseFiles(path);
        throw;
    }
}

// The bank is read and checked before anything is created, so a faulty bank leaves neither a
// folder nor a file behind. All its problems go into one exception text, a count first and then
// one line each.
BankSummary createDatabaseFromBank(const QString &path, const QString &bankFolder, const ImageCheck &imageCheck)
{
    const Bank bank = readBank(bankFolder, imageCheck);
    if (!bank.ok()) {
        QStringList lines{QStringLiteral("問題集に誤りが %1 件あります: %2").arg(bank.problems.size()).arg(bankFolder)};
        for (const BankProblem &problem : bank.problems)
            lines << problem.text();
        throw DbError(lines.join(u'\n'));
    }
    const QString folder = QFileInfo(path).absolutePath();
    // mkpath also succeeds when the folder is already there, so only a real failure throws.
    if (!QDir().mkpath(folder))
        throw DbError(QStringLiteral("フォルダを作れません: %1").arg(folder));
    return createBankDatabase(path, bank.questions);
}

// Unlike createBankDatabase, this removes no files on failure: the database was there before and
// holds the learner's records.
BankSummary updateBankDatabase(const QString &path, const QList<BankQuestion> &questions,
                               const BankProgress &progress)
{
    auto db = Database::openExisting(path);
    return writeBank(*db, questions, progress);
}

} // namespace mirevo
