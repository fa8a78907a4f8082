#pragma once

#include <QUrl>
#include <QWidget>

#include <memory>

namespace Ui {
class HelpPage;
}

namespace mirevo {

// The project's home page, shown and opened by the help page's link.
class StudySession;

inline const QString kHomePageUrl = QStringLiteral("https://mirevo.example.com/");

// "学習方法": how to study with the application, and the link to the home page.
class HelpPage : public QWidget
{
    Q_OBJECT

public:
    explicit HelpPage(StudySession &session, QWidget *parent = nullptr);
    ~HelpPage() override;

    // Opens the link's text in the default browser and shows the link as visited (purple), whether or
    // not a browser opened.
    void Label112Click();

    // Names the database file in use, so the learner knows which file to copy or back up.
    void showDatabaseFile(const QString &path);

    // "別のPCの学習データを取り込む…": the session's merge with its file dialog, confirmation, progress and
    // result (see MergeFlow). Enabled once the session has opened a file it can write.
    void btnMergeOtherClick();

    // Tests replace the opener so that no browser starts; it returns whether the address opened.
    using Opener = std::function<bool(const QUrl &)>;
    void setOpener(Opener opener) { m_opener = std::move(opener); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::unique_ptr<Ui::HelpPage> ui;
    StudySession &m_session;
    Opener m_opener;
    QString m_databasePath;
};

} // namespace mirevo
