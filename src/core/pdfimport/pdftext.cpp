/*
 * Writes a Document as compact JSON, reads it back with checks, and brings text into the forms
 * that are stored and compared. toJson and fromJson share the short keys w, h, words and ink for a
 * page and t, b and s for a word, so a change on one side needs the same change on the other.
 * fromJson stops at the first value it refuses and never hands back part of a document.
 */
#include "core/pdfimport/pdftext.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace mirevo::pdfimport {

namespace {

// The order x, y, width, height is the one boxFrom expects.
QJsonArray boxJson(const QRectF &r)
{
    return QJsonArray{r.x(), r.y(), r.width(), r.height()};
}

std::optional<QRectF> boxFrom(const QJsonValue &value, const QSizeF &page)
{
    // A value that is not an array gives an empty one, which the size test refuses.
    const QJsonArray a = value.toArray();
    if (a.size() != 4)
        return std::nullopt;
    double v[4];
    for (int i = 0; i < 4; ++i) {
        if (!a[i].isDouble() || !std::isfinite(a[i].toDouble()))
            return std::nullopt;
        v[i] = a[i].toDouble();
    }
    // A box may stick out of the page a little (a glyph's side bearing), never far.
    const double slack = 50;
    // On a page 595 wide the right edge may reach 645: x 540 with width 100 ends at 640 and
    // passes, with width 110 it ends at 650 and is refused.
    if (v[2] < 0 || v[3] < 0 || v[0] < -slack || v[1] < -slack || v[0] + v[2] > page.width() + slack
        || v[1] + v[3] > page.height() + slack)
        return std::nullopt;
    return QRectF(v[0], v[1], v[2], v[3]);
}

} // namespace

QByteArray toJson(const Document &document)
{
    QJsonArray pages;
    for (const Page &page : document.pages) {
        QJsonArray words, ink;
        for (const Word &w : page.words)
            words.append(QJsonObject{{"t", w.text}, {"b", boxJson(w.box)}, {"s", w.spaceAfter}});
        for (const QRectF &r : page.ink)
            ink.append(boxJson(r));
        pages.append(QJsonObject{{"w", page.size.width()}, {"h", page.size.height()}, {"words", words}, {"ink", ink}});
    }
    return QJsonDocument(QJsonObject{{"pages", pages}}).toJson(QJsonDocument::Compact);
}

std::optional<Document> fromJson(const QByteArray &json, QString *why)
{
    // why may be null when the caller does not need the reason.
    auto fail = [why](const QString &reason) -> std::optional<Document> {
        if (why)
            *why = reason;
        return std::nullopt;
    };
    QJsonParseError error;
    const QJsonDocument parsed = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !parsed.isObject())
        return fail(QStringLiteral("読み取り結果が JSON ではありません: %1").arg(error.errorString()));
    const QJsonValue pagesValue = parsed.object().value(QStringLiteral("pages"));
    if (!pagesValue.isArray())
        return fail(QStringLiteral("読み取り結果にページの一覧がありません"));
    const QJsonArray pages = pagesValue.toArray();
    if (pages.size() > kMaxPages)
        return fail(QStringLiteral("ページが多すぎます (%1 ページまで)").arg(kMaxPages));
    Document document;
    for (qsizetype p = 0; p < pages.size(); ++p) {
        const QJsonObject o = pages[p].toObject();
        // A missing or non-numeric size becomes -1 and so fails the range test below.
        const double w = o.value(QStringLiteral("w")).toDouble(-1), h = o.value(QStringLiteral("h")).toDouble(-1);
        if (!(w > 0 && w < 10000 && h > 0 && h < 10000))
            return fail(QStringLiteral("%1 ページ目の大きさが読めません").arg(p + 1));
        Page page;
        page.size = QSizeF(w, h);
        // A missing list reads as empty, so a page without words or ink is accepted.
        const QJsonArray words = o.value(QStringLiteral("words")).toArray();
        // Counted before the loop, so an overlong list is refused without looking at its words.
        if (words.size() > kMaxWordsPerPage)
            return fail(QStringLiteral("%1 ページ目の文字が多すぎます").arg(p + 1));
        for (const QJsonValue &v : words) {
            const QJsonObject wo = v.toObject();
            const QJsonValue text = wo.value(QStringLiteral("t"));
            const auto box = boxFrom(wo.value(QStringLiteral("b")), page.size);
            // The limit of 2000 counts UTF-16 units, not characters.
            if (!text.isString() || !box || text.toString().size() > 2000)
                return fail(QStringLiteral("%1 ページ目の語が読めません").arg(p + 1));
            page.words.append({text.toString(), *box, wo.value(QStringLiteral("s")).toBool()});
        }
        for (const QJsonValue &v : o.value(QStringLiteral("ink")).toArray()) {
            const auto box = boxFrom(v, page.size);
            if (!box)
                return fail(QStringLiteral("%1 ページ目の図の位置が読めません").arg(p + 1));
            page.ink.append(*box);
        }
        document.pages.append(page);
    }
    return document;
}

// Only the two radical ranges are normalized. NFKC over the whole text would also turn Ⅱ into II
// and full-width letters into ASCII, which the stored text must keep. Characters outside the
// 16-bit range arrive as surrogate halves, match neither range and pass through unchanged.
QString cleanText(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // Kangxi Radicals and CJK Radicals Supplement: their compatibility form is the unified kanji.
        if ((u >= 0x2F00 && u <= 0x2FDF) || (u >= 0x2E80 && u <= 0x2EFF))
            out += QString(c).normalized(QString::NormalizationForm_KC);
        else
            out += c;
    }
    return out;
}

// Ⅰ and Ⅱ lie outside the converted range and stay as they are.
QString matchForm(const QString &text)
{
    QString out;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // This also drops the full-width space U+3000, which the range below does not cover.
        if (c.isSpace())
            continue;
        // The full-width block lies 0xFEE0 above ASCII: ５ is U+FF15 and becomes U+0035, the digit
        // 5.
        if (u >= 0xFF01 && u <= 0xFF5E) // full-width ASCII
            out += QChar(char16_t(u - 0xFEE0));
        else
            out += c;
    }
    return out;
}

} // namespace mirevo::pdfimport
