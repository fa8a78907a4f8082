/*
 * Fills its fields from a question record and builds a record from them again, checking the
 * content on the way. setDraft keeps the whole record in m_draft, and draft() lays the field
 * values over that copy, while figures are written straight into it. User edits end in
 * fieldChanged, which marks the form modified, runs recheck and then emits draftChanged; m_filling
 * blocks that path while code fills the fields. recheck gathers the form's own findings and those
 * passed to showProblems into m_problems and spreads them over the labels beside the fields.
 */
#include "ui/editor/questioneditform.h"

#include "ui_questioneditform.h"

#include "core/bank/bankdomain.h"
#include "core/bank/pngcheck.h"
#include "ui/widgets/colours.h"
#include "ui/widgets/figureview.h"

#include <QBuffer>
#include <QClipboard>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QLineEdit>
#include <QMimeData>

namespace mirevo {

namespace {

// The position in this list is both the choice's index and the index in the box for the correct
// answer, so the order must stay.
const QStringList kLetters = {QStringLiteral("ア"), QStringLiteral("イ"), QStringLiteral("ウ"), QStringLiteral("エ")};
const QString kLetterSpace = QStringLiteral("　");

const QByteArray kPngSignature("\x89PNG\r\n\x1a\n", 8);

// Image bytes as PNG: a PNG as it is, any other image Qt reads written as PNG; empty when unreadable.
QByteArray asPng(const QByteArray &bytes, QString *why)
{
    // The signature is enough to pass the bytes through unchanged; setFigure has them examined by
    // pngProblem afterwards.
    if (bytes.startsWith(kPngSignature))
        return bytes;
    QBuffer in;
    in.setData(bytes);
    QImageReader reader(&in);
    const QImage image = reader.read();
    if (image.isNull()) {
        *why = QStringLiteral("画像として読めません: %1").arg(reader.errorString());
        return {};
    }
    QByteArray png;
    QBuffer out(&png);
    out.open(QIODevice::WriteOnly);
    image.save(&out, "PNG");
    return png;
}

} // namespace

QStringList splitChoices(const QString &answer)
{
    QStringList lines = answer.split(u'\n');
    // A closing line break would otherwise count as a fifth line and end up in the last choice.
    while (lines.size() > 4 && lines.last().trimmed().isEmpty())
        lines.removeLast();
    QStringList choices;
    for (int i = 0; i < 4; ++i) {
        QString line = lines.value(i);
        // The letter goes only if it fits the line's position, so a text that merely begins with
        // another letter stays whole. Letter and wide space are one QChar each, hence mid(2).
        if (line.startsWith(kLetters[i] + kLetterSpace))
            line = line.mid(2);
        choices << line;
    }
    // Lines beyond the fourth stay with the fourth, so that nothing written is lost.
    if (lines.size() > 4)
        choices[3] += u'\n' + lines.mid(4).join(u'\n');
    return choices;
}

// Counterpart of splitChoices. The four letters are written even for missing or empty choices, so
// an answer stored without them has them after passing through the form.
QString joinChoices(const QStringList &choices)
{
    QStringList lines;
    for (int i = 0; i < 4; ++i)
        lines << kLetters[i] + kLetterSpace + choices.value(i);
    return lines.join(u'\n');
}

QuestionEditForm::QuestionEditForm(QWidget *parent) : QWidget(parent), ui(std::make_unique<Ui::QuestionEditForm>())
{
    ui->setupUi(this);
    for (QLabel *label : findChildren<QLabel *>()) {
        if (label->objectName().startsWith(QStringLiteral("lblProblem_"))) {
            QPalette palette = label->palette();
            palette.setColor(QPalette::WindowText, kFieldProblemColour);
            label->setPalette(palette);
        }
    }
    ui->cbxEditLarge->addItems(largeCategories());
    ui->cbxEditCorrect->addItems(kLetters);
    // A spin box stops at 99 by default and setValue clamps silently, which would alter higher
    // question numbers.
    ui->spnEditNumber->setMaximum(1000000);

    connect(ui->cbxEditExam, &QComboBox::currentTextChanged, this, &QuestionEditForm::fieldChanged);
    connect(ui->spnEditNumber, &QSpinBox::valueChanged, this, &QuestionEditForm::fieldChanged);
    // activated covers a pick from the list, editingFinished a typed name on Enter or loss of
    // focus. The same exam can thus be reported repeatedly, and the receiver has to cope with
    // that.
    connect(ui->cbxEditExam, &QComboBox::activated, this, [this] { emit examChosen(ui->cbxEditExam->currentText().trimmed()); });
    connect(ui->cbxEditExam->lineEdit(), &QLineEdit::editingFinished, this,
            [this] { emit examChosen(ui->cbxEditExam->currentText().trimmed()); });
    connect(ui->cbxEditLarge, &QComboBox::currentIndexChanged, this, &QuestionEditForm::largeChanged);
    connect(ui->cbxEditMiddle, &QComboBox::currentIndexChanged, this, &QuestionEditForm::fieldChanged);
    connect(ui->cbxEditCorrect, &QComboBox::currentIndexChanged, this, &QuestionEditForm::fieldChanged);
    for (QLineEdit *edit : {ui->edtEditKeyword, ui->edtEditChoice1, ui->edtEditChoice2, ui->edtEditChoice3,
                            ui->edtEditChoice4, ui->edtEditSource})
        connect(edit, &QLineEdit::textChanged, this, &QuestionEditForm::fieldChanged);
    for (QPlainTextEdit *memo : {ui->memEditQuestion, ui->memEditExplain, ui->memEditPoint})
        connect(memo, &QPlainTextEdit::textChanged, this, &QuestionEditForm::fieldChanged);

    connect(ui->btnQuestFigFile, &QPushButton::clicked, this, [this] { figureFromFile(Figure::Question); });
    connect(ui->btnQuestFigPaste, &QPushButton::clicked, this, [this] { figureFromClipboard(Figure::Question); });
    connect(ui->btnQuestFigRemove, &QPushButton::clicked, this, [this] { removeFigure(Figure::Question); });
    connect(ui->btnExplainFigFile, &QPushButton::clicked, this, [this] { figureFromFile(Figure::Explain); });
    connect(ui->btnExplainFigPaste, &QPushButton::clicked, this, [this] { figureFromClipboard(Figure::Explain); });
    connect(ui->btnExplainFigRemove, &QPushButton::clicked, this, [this] { removeFigure(Figure::Explain); });

    setDraft(BankQuestion{});
}

QuestionEditForm::~QuestionEditForm() = default;

void QuestionEditForm::setExamNames(const QStringList &names)
{
    // clear() also empties the edit field, so the text is put back, including a typed name that is
    // not among the new names. m_filling keeps this from counting as an edit.
    const QString current = ui->cbxEditExam->currentText();
    m_filling = true;
    ui->cbxEditExam->clear();
    ui->cbxEditExam->addItems(names);
    ui->cbxEditExam->setCurrentText(current);
    m_filling = false;
}

// Refilling the box raises index signals, so callers hold m_filling meanwhile. A number not found
// under this large category, such as the 0 from largeChanged, selects the first entry.
void QuestionEditForm::fillMiddle(const QString &large, int keepNumber)
{
    ui->cbxEditMiddle->clear();
    for (const MiddleCategory &c : middleCategories()) {
        if (c.large == large)
            ui->cbxEditMiddle->addItem(QStringLiteral("%1 %2").arg(c.number).arg(c.name), c.number);
    }
    const int at = ui->cbxEditMiddle->findData(keepNumber);
    ui->cbxEditMiddle->setCurrentIndex(at >= 0 ? at : 0);
}

void QuestionEditForm::largeChanged()
{
    if (m_filling)
        return;
    // Blocks the signals of the refill, so that one change by the user leads to one fieldChanged
    // call.
    m_filling = true;
    fillMiddle(ui->cbxEditLarge->currentText(), 0);
    m_filling = false;
    fieldChanged();
}

// Replaces the form's whole content, unsaved edits included, and leaves it unmodified without
// emitting draftChanged.
void QuestionEditForm::setDraft(const BankQuestion &draft)
{
    m_filling = true;
    m_draft = draft;
    m_extra.clear();
    ui->lblDraftId->setText(draft.id > 0 ? QString::number(draft.id) : QString());
    ui->cbxEditExam->setCurrentText(draft.examName);
    // The form counts questions from 1: a record with number 0 shows 1, and draft() then returns
    // 1.
    ui->spnEditNumber->setValue(std::max(draft.number, 1));
    // With an unknown category number the stored large category name is tried instead, and
    // fillMiddle then takes the first entry under whatever the box shows.
    const MiddleCategory *middle = middleCategory(draft.categoryNumber);
    ui->cbxEditLarge->setCurrentText(middle ? middle->large : draft.categoryMain);
    fillMiddle(ui->cbxEditLarge->currentText(), middle ? middle->number : 0);
    ui->edtEditKeyword->setText(draft.keyword);
    ui->memEditQuestion->setPlainText(draft.questState);
    const QStringList choices = splitChoices(draft.answer);
    ui->edtEditChoice1->setText(choices[0]);
    ui->edtEditChoice2->setText(choices[1]);
    ui->edtEditChoice3->setText(choices[2]);
    ui->edtEditChoice4->setText(choices[3]);
    const int correct = kLetters.indexOf(draft.correct);
    ui->cbxEditCorrect->setCurrentIndex(correct >= 0 ? correct : 0);
    ui->memEditExplain->setPlainText(draft.explainState);
    ui->memEditPoint->setPlainText(draft.point);
    ui->edtEditSource->setText(draft.source);
    // A long text shows from its start, not scrolled to the cursor at its end.
    for (QLineEdit *edit : {ui->edtEditKeyword, ui->edtEditChoice1, ui->edtEditChoice2, ui->edtEditChoice3,
                            ui->edtEditChoice4, ui->edtEditSource})
        edit->setCursorPosition(0);
    ui->figEditQuest->setImageData(draft.questFig);
    ui->figEditExplain->setImageData(draft.explainFig);
    // The verdicts are kept, so that recheck can repeat them without decoding the figures.
    m_questFigProblem = editor::figureProblem(draft.questFig, pngProblem);
    m_explainFigProblem = editor::figureProblem(draft.explainFig, pngProblem);
    m_filling = false;
    m_modified = false;
    // Comes last because recheck reads the fields through draft().
    recheck();
}

void QuestionEditForm::setNumber(int number)
{
    // m_filling stays off, so a number that differs counts as an edit and emits draftChanged.
    ui->spnEditNumber->setValue(number);
}

BankQuestion QuestionEditForm::draft() const
{
    // Starting from m_draft carries along the ID, the figures and whatever else has no field here.
    BankQuestion d = m_draft;
    d.examName = ui->cbxEditExam->currentText().trimmed();
    d.number = ui->spnEditNumber->value();
    d.categoryNumber = ui->cbxEditMiddle->currentData().toInt();
    // Both names follow the number, so the three cannot disagree; for an unknown number the names
    // from m_draft remain.
    if (const MiddleCategory *middle = middleCategory(d.categoryNumber)) {
        d.category = middle->name;
        d.categoryMain = middle->large;
    }
    d.keyword = ui->edtEditKeyword->text().trimmed();
    d.questState = ui->memEditQuestion->toPlainText();
    d.answer = joinChoices({ui->edtEditChoice1->text(), ui->edtEditChoice2->text(), ui->edtEditChoice3->text(),
                            ui->edtEditChoice4->text()});
    d.correct = ui->cbxEditCorrect->currentText();
    d.explainState = ui->memEditExplain->toPlainText();
    d.point = ui->memEditPoint->toPlainText();
    d.source = ui->edtEditSource->text().trimmed();
    return d;
}

void QuestionEditForm::fieldChanged()
{
    if (m_filling)
        return;
    m_modified = true;
    // The messages from showProblems concerned the former values, so an edit drops them. recheck
    // runs before the signal, so receivers see current problems.
    m_extra.clear();
    recheck();
    emit draftChanged();
}

QLabel *QuestionEditForm::problemLabel(const QString &field) const
{
    // The number and the category show their checks under the exam and the middle category.
    QString shown = field;
    if (field == u"NUMBER")
        shown = QStringLiteral("EXAM_NAME");
    else if (field == u"CATEGORY" || field == u"category_main")
        shown = QStringLiteral("category_number");
    QLabel *label = findChild<QLabel *>(QStringLiteral("lblProblem_") + shown);
    // A field without its own label falls back to the question text's label, so its message still
    // appears.
    return label ? label : ui->lblProblem_QUEST_STATE;
}

void QuestionEditForm::recheck()
{
    // The figures were checked when they were set: decoding them at every typed letter would be slow.
    BankQuestion d = draft();
    // With the figures emptied and a check that accepts everything, checkDraft covers the text
    // fields; the kept figure verdicts are added next.
    d.questFig.clear();
    d.explainFig.clear();
    m_problems = editor::checkDraft(d, [](const QByteArray &) { return QString(); });
    if (!m_questFigProblem.isEmpty())
        m_problems.append({QStringLiteral("QUEST_FIG"), m_questFigProblem});
    if (!m_explainFigProblem.isEmpty())
        m_problems.append({QStringLiteral("EXPLAIN_FIG"), m_explainFigProblem});
    for (int i = 0; i < 4; ++i) {
        const QLineEdit *edit = findChild<QLineEdit *>(QStringLiteral("edtEditChoice%1").arg(i + 1));
        // joinChoices writes the letters regardless, so the joined answer has text even when a
        // choice is empty; the fields themselves have to be looked at.
        if (edit->text().trimmed().isEmpty())
            m_problems.append({QStringLiteral("ANSWER"), QStringLiteral("選択肢%1が空です").arg(kLetters[i])});
    }
    m_problems += m_extra;

    QHash<QLabel *, QStringList> texts;
    // Each problem label starts with an empty list, so one whose problem is solved is cleared and
    // hidden below.
    for (QLabel *label : findChildren<QLabel *>())
        if (label->objectName().startsWith(QStringLiteral("lblProblem_")))
            texts.insert(label, {});
    // Fields can share a label: problems of NUMBER and EXAM_NAME end up as separate lines under
    // the exam.
    for (const editor::FieldProblem &p : std::as_const(m_problems))
        texts[problemLabel(p.field)] << p.reason;
    for (auto it = texts.begin(); it != texts.end(); ++it) {
        it.key()->setText(it.value().join(u'\n'));
        it.key()->setVisible(!it.value().isEmpty());
    }
}

void QuestionEditForm::showProblems(const QList<editor::FieldProblem> &problems)
{
    m_extra = problems;
    // Drop what the form's own checks already show.
    for (const editor::FieldProblem &own : std::as_const(m_problems))
        m_extra.removeIf([&](const editor::FieldProblem &p) { return p.field == own.field && p.reason == own.reason; });
    recheck();
}

bool QuestionEditForm::setQuestionFigure(const QByteArray &bytes)
{
    return setFigure(Figure::Question, bytes);
}

bool QuestionEditForm::setExplainFigure(const QByteArray &bytes)
{
    return setFigure(Figure::Explain, bytes);
}

// A refused image changes neither m_draft nor the modified flag. Its reason stays in m_problems,
// which holds up saving, until a figure is accepted or removed or another draft is set.
bool QuestionEditForm::setFigure(Figure which, const QByteArray &bytes)
{
    QString why;
    const QByteArray png = asPng(bytes, &why);
    if (why.isEmpty())
        why = editor::figureProblem(png, pngProblem);
    QString &problem = which == Figure::Question ? m_questFigProblem : m_explainFigProblem;
    if (!why.isEmpty()) {
        // The figure there was stays; the reason shows beside it.
        problem = why;
        recheck();
        return false;
    }
    problem.clear();
    if (which == Figure::Question) {
        m_draft.questFig = png;
        ui->figEditQuest->setImageData(png);
    } else {
        m_draft.explainFig = png;
        ui->figEditExplain->setImageData(png);
    }
    fieldChanged();
    return true;
}

void QuestionEditForm::figureFromFile(Figure which)
{
    const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("図の画像を選ぶ"), QString(),
                                                      QStringLiteral("画像 (*.png *.jpg *.jpeg *.bmp *.gif);;すべてのファイル (*)"));
    if (path.isEmpty())
        return;
    QFile file(path);
    QString &problem = which == Figure::Question ? m_questFigProblem : m_explainFigProblem;
    // Checked before reading, so an oversized file is not loaded into memory. The size is rounded
    // up: 2049 bytes show as 3 KB, where plain division would give 2. The path is filled in last,
    // so a percent sign in it is not taken for a placeholder.
    if (file.size() > kMaxFigureBytes) {
        problem = QStringLiteral("図のファイルが大きすぎます (%1 KB、上限 %2 KB): %3")
                      .arg((file.size() + 1023) / 1024)
                      .arg(kMaxFigureBytes / 1024)
                      .arg(path);
        recheck();
        return;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        // Both values go in with one arg() call, so a "%2" inside the path is not replaced.
        problem = QStringLiteral("図のファイルを読めません: %1 (%2)").arg(path, file.errorString());
        recheck();
        return;
    }
    setFigure(which, file.readAll());
}

void QuestionEditForm::figureFromClipboard(Figure which)
{
    const QMimeData *mime = QGuiApplication::clipboard()->mimeData();
    // PNG data is taken as it was copied; other clipboard images are encoded as PNG below, and
    // both go through the checks in setFigure.
    if (mime && mime->hasFormat(QStringLiteral("image/png"))) {
        setFigure(which, mime->data(QStringLiteral("image/png")));
        return;
    }
    const QImage image = QGuiApplication::clipboard()->image();
    if (image.isNull()) {
        (which == Figure::Question ? m_questFigProblem : m_explainFigProblem) =
            QStringLiteral("クリップボードに画像がありません (図をコピーしてから貼り付けてください)");
        recheck();
        return;
    }
    QByteArray png;
    QBuffer out(&png);
    out.open(QIODevice::WriteOnly);
    image.save(&out, "PNG");
    setFigure(which, png);
}

// Also clears the reason left by a refused image. It counts as an edit even if there was no
// figure.
void QuestionEditForm::removeFigure(Figure which)
{
    if (which == Figure::Question) {
        m_draft.questFig.clear();
        m_questFigProblem.clear();
        ui->figEditQuest->clear();
    } else {
        m_draft.explainFig.clear();
        m_explainFigProblem.clear();
        ui->figEditExplain->clear();
    }
    fieldChanged();
}

} // namespace mirevo
