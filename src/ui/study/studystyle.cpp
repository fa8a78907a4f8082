/*
 * Sets the fonts, text colours, tooltips and placeholder of the study page's widgets one by one,
 * so the form's widgets must already exist. The two palette helpers are counterparts: hideText
 * makes a field's text blend into its background, and setTextColour makes it readable again. Both
 * work on the widget's palette alone and leave its text as it is.
 */
#include "ui/study/studystyle.h"

#include "ui_studypage.h"

#include "ui/widgets/colours.h"
#include "ui/widgets/fonts.h"

#include <QApplication>

namespace mirevo {

namespace {
const QColor kMenu(240, 240, 240);
} // namespace

void setTextColour(QWidget *widget, const QColor &colour)
{
    setColour(widget, QPalette::Text, colour);
    // Taken from the application's palette, not the widget's own, because hideText may have
    // overwritten the widget's value; this call then undoes that too.
    setColour(widget, QPalette::HighlightedText, QApplication::palette(widget).color(QPalette::HighlightedText));
}

void hideText(QWidget *widget)
{
    QPalette p = widget->palette();
    // Without a colour group, setColor covers active, inactive and disabled alike, so the text
    // stays hidden when the field loses focus or is disabled.
    p.setColor(QPalette::Text, p.color(QPalette::Base));
    p.setColor(QPalette::HighlightedText, p.color(QPalette::Highlight));
    widget->setPalette(p);
}

void styleStudyForm(Ui::StudyPage &form)
{
    Ui::StudyPage *ui = &form;
    ui->edtTimer->setFont(uiFont(24, true));
    setTextColour(ui->edtTimer, kStudyGreen);
    for (QWidget *counter : {ui->edtSnow, ui->edtSall}) {
        counter->setFont(uiFont(24, true));
        setTextColour(counter, kStudyNavy);
    }
    // Four moves side by side in the header's corner: a face that keeps their captions whole.
    for (QWidget *move : {ui->Button3, ui->Button4, ui->btnNextQuestion, ui->Button5})
        move->setFont(uiFont(15));
    ui->Label110->setFont(uiFont(20, true));
    ui->Label133->setFont(uiFont(20, true));
    ui->Label4->setFont(uiFont(18)); // "キーワード" keeps within its place before the keyword
    ui->dbeCheck->setFont(uiFont(32));
    setTextColour(ui->dbeCheck, kStudyRed);
    // Read after setTextColour, so this copy already holds the red text and only the background
    // changes.
    QPalette menu = ui->dbeCheck->palette();
    menu.setColor(QPalette::Base, kMenu);
    ui->dbeCheck->setPalette(menu);
    ui->cbxAns->setFont(uiFont(27));
    // Index -1 leaves the list with no choice, so no answer looks preselected.
    ui->cbxAns->setCurrentIndex(-1);
    QFont judgement(QStringList{QStringLiteral("HGPGothicE"), QStringLiteral("Noto Sans CJK JP")});
    // Qt tries the families in order: the second serves where the first is not installed.
    judgement.setPixelSize(emPixels(40));
    judgement.setBold(true);
    ui->edtHantei->setFont(judgement);
    ui->dbeCorrect->setFont(uiFont(27));
    ui->dbmPoint->setFont(uiFont(20, true));
    ui->lblNextReview->setFont(uiFont(19, true));
    setTextColour(ui->lblNextReview, kStudyNavy);

    // Disabled after answering, yet the learner's own choice stays readable beside the correct one.
    QPalette answered = ui->cbxAns->palette();
    // Only the disabled group changes; while the list is enabled its text keeps the usual colour.
    answered.setColor(QPalette::Disabled, QPalette::ButtonText, kAnsweredChoiceColour);
    answered.setColor(QPalette::Disabled, QPalette::Text, kAnsweredChoiceColour);
    ui->cbxAns->setPalette(answered);

    // The keys, named where the mouse rests.
    ui->cbxAns->setToolTip(QStringLiteral("回答を選択してください。\nキー：1～4、ア～エ、a・i・u・e"));
    ui->Button1->setToolTip(QStringLiteral("解答する（Enter）"));
    ui->Button2->setToolTip(QStringLiteral("次の問題へ（解答後は Enter または →）"));
    ui->Button3->setToolTip(QStringLiteral("前の問題へ（←）"));
    ui->Button11->setToolTip(QStringLiteral("この問題にチェックをつける（C キーでつける・はずすを切り替え）"));
    ui->Button12->setToolTip(QStringLiteral("この問題のチェックをはずす（C キーでつける・はずすを切り替え）"));
    ui->dbmQuest_state->setPlaceholderText(QStringLiteral("条件に合う問題はありません"));
}

} // namespace mirevo
