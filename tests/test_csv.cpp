// CSV: the reader that bank files from spreadsheets go through, and the writer of the exports (one line
// per row, code page 932). The exports' own cases are in test_history.

#include "core/csv/cp932.h"
#include "core/csv/csvreader.h"
#include "core/csv/csvwriter.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace mirevo;

namespace {

// A parsed text as "line: cell|cell|…" per record, so that a table row can say what it expects at a
// glance.
QStringList described(const csv::CsvText &parsed)
{
    // A cell that itself holds "|" would look like two cells here, so the table rows keep that
    // character out of their texts.
    QStringList records;
    for (const csv::CsvRecord &record : parsed.records)
        records << QStringLiteral("%1: %2").arg(record.line).arg(record.cells.join(u'|'));
    return records;
}

// Opened without the Text flag, so CR LF reaches the comparison byte for byte. A failure ends the
// run through qFatal, since QVERIFY's bare return cannot be used in a function that returns a
// value.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(path));
    return file.readAll();
}

} // namespace

// Qt Test pairs a slot with its table by name: parse_data runs first and parse then runs once per
// row. Renaming one without the other leaves the QFETCH calls without data.
class TestCsv : public QObject
{
    Q_OBJECT

private slots:
    void parse_data();
    void parse();
    void commaTextRow_data();
    void commaTextRow();
    void cp932AsWindowsWritesIt_data();
    void cp932AsWindowsWritesIt();
    void charactersOutsideTheCodePage();
    void failureNamesTheFileAsADatabaseError();
};

void TestCsv::parse_data()
{
    // The values streamed into a row must follow the order and the exact types of these columns.
    // An unclosedQuoteLine of 0 means that every quote was closed, which is unambiguous because
    // lines count from 1.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("records");
    QTest::addColumn<int>("unclosedQuoteLine");

    // Empty text gives no record at all, whereas a blank line between records gives one with a
    // single empty cell.
    QTest::newRow("empty text") << "" << QStringList{} << 0;
    QTest::newRow("one cell, no line end") << "a" << QStringList{"1: a"} << 0;
    QTest::newRow("LF") << "a,b\n1,2\n" << QStringList{"1: a|b", "2: 1|2"} << 0;
    QTest::newRow("CR LF") << "a,b\r\n1,2\r\n" << QStringList{"1: a|b", "2: 1|2"} << 0;
    QTest::newRow("no line end after the last record") << "a,b\n1,2" << QStringList{"1: a|b", "2: 1|2"} << 0;
    QTest::newRow("empty cells") << ",,\n" << QStringList{"1: ||"} << 0;
    QTest::newRow("blank line is one empty cell") << "a\n\nb\n" << QStringList{"1: a", "2: ", "3: b"} << 0;
    QTest::newRow("quoted comma") << "\"a,b\",c\n" << QStringList{"1: a,b|c"} << 0;
    QTest::newRow("doubled quotes") << "\"say \"\"hi\"\"\"\n" << QStringList{"1: say \"hi\""} << 0;
    QTest::newRow("lines of a quoted cell move the next record's line")
        << "\"x\ny\nz\",1\n2,3\n" << QStringList{"1: x\ny\nz|1", "4: 2|3"} << 0;
    QTest::newRow("CR LF inside a quoted cell is kept") << "\"x\r\ny\"\r\n" << QStringList{"1: x\r\ny"} << 0;
    // A quote opens a quoted cell only as the cell's first character; later on it is kept as text.
    QTest::newRow("quote inside an unquoted cell") << "ab\"c,d\n" << QStringList{"1: ab\"c|d"} << 0;
    QTest::newRow("text after the closing quote") << "\"ab\"c,d\n" << QStringList{"1: abc|d"} << 0;
    // The text stops right after the closing quote, with no character left to end the record, and
    // the empty cell must still come out as record 2.
    QTest::newRow("empty quoted cell, last") << "a\n\"\"" << QStringList{"1: a", "2: "} << 0;
    QTest::newRow("lone CR is a character") << "a\rb\n" << QStringList{"1: a\rb"} << 0;
    QTest::newRow("Japanese, full-width space") << "ア　イ,ウ\n" << QStringList{"1: ア　イ|ウ"} << 0;
    // The comma and both line ends after the quote stay in the cell, the final one included. The 2
    // is the line where the quote opened, not where the text ran out.
    QTest::newRow("quote never closed: the rest is its cell")
        << "a\n\"open,\nstill\n" << QStringList{"1: a", "2: open,\nstill\n"} << 2;
}

void TestCsv::parse()
{
    QFETCH(QString, text);
    QFETCH(QStringList, records);
    QFETCH(int, unclosedQuoteLine);
    const csv::CsvText parsed = csv::parseCsv(text);
    QCOMPARE(described(parsed), records);
    QCOMPARE(parsed.unclosedQuoteLine, unclosedQuoteLine);
}

void TestCsv::commaTextRow_data()
{
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QString>("line");
    QTest::newRow("plain Japanese") << QStringList{"プロジェクト", "WBS"} << "プロジェクト,WBS";
    QTest::newRow("space") << QStringList{"a b"} << "\"a b\"";
    QTest::newRow("comma") << QStringList{"a,b", "c"} << "\"a,b\",c";
    QTest::newRow("quote") << QStringList{"say \"hi\""} << "\"say \"\"hi\"\"\"";
    // The one quote is doubled and then wrapped in two more, which makes four.
    QTest::newRow("lone quote") << QStringList{"\""} << "\"\"\"\"";
    QTest::newRow("tab") << QStringList{"a\tb"} << "\"a\tb\"";
    QTest::newRow("line break") << QStringList{"一\n二"} << "\"一\n二\"";
    QTest::newRow("CR LF") << QStringList{"一\r\n二"} << "\"一\r\n二\"";
    QTest::newRow("code 1") << QStringList{QString(QChar(1))} << QString("\"") + QChar(1) + "\"";
    // Only the ASCII space calls for quotes; U+3000 leaves the value bare.
    QTest::newRow("full-width space") << QStringList{"品質　管理"} << "品質　管理";
    QTest::newRow("times sign") << QStringList{"×"} << "×";
    // Null and empty values are both written as nothing between the commas, without quotes.
    QTest::newRow("empty and null") << QStringList{"", QString(), "x"} << ",,x";
    QTest::newRow("no values") << QStringList{} << "";
}

void TestCsv::commaTextRow()
{
    QFETCH(QStringList, values);
    QFETCH(QString, line);
    QCOMPARE(csv::commaTextRow(values), line);
}

void TestCsv::cp932AsWindowsWritesIt_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    // This and the full-width minus below give the same two bytes, so the conversion cannot be
    // undone exactly.
    QTest::newRow("U+2212 minus") << QString(QChar(0x2212)) << QByteArray("\x81\x7c");
    QTest::newRow("U+301C wave dash") << QString(QChar(0x301c)) << QByteArray("\x81\x60");
    QTest::newRow("U+2016 double bar") << QString(QChar(0x2016)) << QByteArray("\x81\x61");
    QTest::newRow("U+2014 em dash") << QString(QChar(0x2014)) << QByteArray("\x81\x5c");
    QTest::newRow("U+00A2 cent") << QString(QChar(0x00a2)) << QByteArray("\x81\x91");
    QTest::newRow("U+00A3 pound") << QString(QChar(0x00a3)) << QByteArray("\x81\x92");
    QTest::newRow("U+00AC not") << QString(QChar(0x00ac)) << QByteArray("\x81\xca");
    QTest::newRow("full-width minus") << QString(QChar(0xff0d)) << QByteArray("\x81\x7c");
    QTest::newRow("times and circle") << QStringLiteral("×○◆") << QByteArray("\x81\x7e\x81\x9b\x81\x9f");
    QTest::newRow("NEC special") << QStringLiteral("①") << QByteArray("\x87\x40");
    // Code page 932 holds this character at two places; the row pins the code in the IBM range.
    QTest::newRow("IBM extension") << QStringLiteral("髙") << QByteArray("\xfb\xfc");
    QTest::newRow("half-width kana") << QStringLiteral("ｱ") << QByteArray("\xb1");
    QTest::newRow("ASCII and CR LF") << QStringLiteral("a,\"b\"\r\n") << QByteArray("a,\"b\"\r\n");
    QTest::newRow("outside: accent") << QStringLiteral("café") << QByteArray("caf?");
    // The emoji is two UTF-16 units but one character, so it becomes a single question mark.
    QTest::newRow("outside: emoji") << QStringLiteral("a😀b") << QByteArray("a?b");
    QTest::newRow("outside: lone surrogate") << (QStringLiteral("a") + QChar(0xd800) + QStringLiteral("b"))
                                             << QByteArray("a?b");
    QTest::newRow("empty") << QString() << QByteArray();
    // The code page has no subscript or superscript digits; formulas keep their digits.
    QTest::newRow("subscript in a formula") << QStringLiteral("log₂n") << QByteArray("log2n");
    // All ten digits are listed because the superscripts are not contiguous in Unicode: ¹, ² and ³
    // lie apart from the others, so a plain offset from one code would miss some.
    QTest::newRow("every subscript digit") << QStringLiteral("₀₁₂₃₄₅₆₇₈₉") << QByteArray("0123456789");
    QTest::newRow("every superscript digit") << QStringLiteral("⁰¹²³⁴⁵⁶⁷⁸⁹") << QByteArray("0123456789");
    QTest::newRow("outside: other sub- and superscripts") << QStringLiteral("x⁺₊ⁿₐ") << QByteArray("x????");
}

void TestCsv::cp932AsWindowsWritesIt()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    // Compared as spaced hex so that a failure prints readable byte values.
    QCOMPARE(csv::toCp932(text).toHex(' '), bytes.toHex(' '));
}

// Handlers that catch every DbError alike (guarded) name the file from the base class.
void TestCsv::failureNamesTheFileAsADatabaseError()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("no-such-folder/history.csv"));
    try {
        // The folder is never created, so opening must fail. The row source ends at once, which
        // leaves no row to blame for the error.
        csv::writeCsv(path, QStringLiteral("a,b"), [](QStringList &) { return false; });
        QFAIL("writing into a missing folder succeeded");
    } catch (const DbError &error) {
        QCOMPARE(error.path(), path);
        QVERIFY2(error.text().startsWith(path + QStringLiteral(": ")), qPrintable(error.text()));
        // The error was caught as the base class; the cast gives null for any other kind of
        // DbError, hence the check before it is used.
        const auto *csvError = dynamic_cast<const csv::CsvError *>(&error);
        QVERIFY(csvError);
        QCOMPARE(csvError->kind(), csv::CsvError::Kind::Open);
        QVERIFY(!csvError->reason().isEmpty());
    }
}

// A whole file with characters the code page lacks, against bytes made without this program.
void TestCsv::charactersOutsideTheCodePage()
{
    const QList<QStringList> rows = {
        {QStringLiteral("計算量"), QStringLiteral("log₂n の二分探索")},
        {QStringLiteral("単位"), QStringLiteral("10⁶ bit と 2¹⁰ byte")},
        {QStringLiteral("化学式"), QStringLiteral("H₂O と CO₂")},
        {QStringLiteral("全部の添字"), QStringLiteral("₀₁₂₃₄₅₆₇₈₉ ⁰¹²³⁴⁵⁶⁷⁸⁹")},
        {QStringLiteral("ほかの文字"), QStringLiteral("x⁺ aₙ café 😀")},
    };
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("points.csv"));
    // Lives outside the callback and is captured by reference, so that each call continues with
    // the following row.
    qsizetype next = 0;
    QVERIFY(csv::writeCsv(path, QStringLiteral("キーワード,ポイント"), [&](QStringList &values) {
        // Returning false ends the rows; true means that values holds one to write.
        if (next == rows.size())
            return false;
        values = rows[next++];
        return true;
    }));
    // The whole file is compared, so the header line and the line ends count as well as the
    // replaced characters.
    QCOMPARE(readFile(path).toHex(' '),
             readFile(QStringLiteral(MIREVO_CSV_CASES "/characters-outside/expected.csv")).toHex(' '));
}

// No application object is created: a test added here that needs an event loop or widgets would
// need another main macro.
QTEST_APPLESS_MAIN(TestCsv)
#include "test_csv.moc"
