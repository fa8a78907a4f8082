/*
 * Walks once through JSON text, character by character, and notes the lines of keys and question
 * elements. A stack of open brackets tells the depth, and a string counts as a key only when a
 * colon follows it. Values are not interpreted, and the text must already be valid JSON, because
 * mismatched brackets are not detected.
 */
#include "core/bank/jsonlines.h"

namespace mirevo::bankfile {

JsonLines scanJsonLines(const QString &text)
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

    // True directly inside an array that belongs to the top-level object, where the questions lie.
    auto isQuestionElementLevel = [&] { return stack.size() == 2 && stack[0] == u'{' && stack[1] == u'['; };

    for (const QChar c : text) {
        if (inString) {
            if (c == u'\n')
                ++line;
            // The character after a backslash is taken as it is, so an escaped quote does not end
            // the string.
            if (escaped) {
                escaped = false;
                current += c;
            } else if (c == u'\\') {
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
        // The first visible character after "[" or a comma starts an element and gives its line. A
        // "]" here means the array is empty.
        if (expectElement && isQuestionElementLevel() && c != u']') {
            result.elements.append(ElementLines{line, {}, {}, {}});
            expectElement = false;
        }
        if (c == u':' && stringMayBeKey) {
            if (stack.size() == 1) {
                result.topKeyLines.insert(lastString, lastStringLine);
            } else if (stack.size() == 3 && stack[0] == u'{' && stack[1] == u'[' && stack[2] == u'{'
                       && !result.elements.isEmpty()) {
                ElementLines &element = result.elements.last();
                // The first occurrence keeps its line in keyLines, and each further one goes to
                // the duplicate lists with its own line.
                if (element.keyLines.contains(lastString)) {
                    element.duplicateKeys.append(lastString);
                    element.duplicateKeyLines.append(lastStringLine);
                } else {
                    element.keyLines.insert(lastString, lastStringLine);
                }
            }
        }
        // Reached only by visible characters, so spaces between a key and its colon do no harm,
        // while a comma or bracket makes the string a plain value.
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

} // namespace mirevo::bankfile
