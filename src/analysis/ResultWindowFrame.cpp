/*
 * Surrounds a dialog's content with shared controls and places them by hand, without a Qt layout.
 * The constructor makes the controls as children of the dialog, so Qt deletes them with it.
 * SetContent only notes the content widget; Open then fills the texts, restores the size and runs
 * Place. Later resizes go through Resized, which places again and lets the size storage know. The
 * title, save dialog and key helpers are static and use no frame object.
 */
#include "analysis/ResultWindowFrame.h"

#include <QDialog>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

#include <algorithm>

#include "analysis/MainFilterText.h"
#include "analysis/StoredWindowSize.h"
#include "platform/files.h"
#include "platform/text.h"
#include "platform_ui/RectangleControl.h"
#include "shared/DECLenFUNCT.h"

namespace {

// Equals the upper limit that StoredWindowSize::Restore accepts, so the maximum size never cuts
// down a restored one.
constexpr int kMaxSize = 32000;

QString qs(const std::string &s)
{
    return QString::fromStdString(s);
}

QLabel *makeLabel(QWidget *parent, const char *name, const QString &text)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(name);
    // The labels lie on top of the rounded boxes, whose fill has to show through.
    l->setAttribute(Qt::WA_TranslucentBackground);
    return l;
}

RectangleControl *makeRoundRect(QWidget *parent, const char *name, QColor fill)
{
    auto *r = new RectangleControl(parent);
    r->setObjectName(name);
    r->FillColor = fill;
    r->BorderColor = Qt::black;
    r->BorderWidth = 1;
    r->CornerWidth = 16;
    r->CornerHeight = 16;
    return r;
}

} // namespace

ResultWindowFrame::ResultWindowFrame(QDialog &window, const char *saveName, const QString &saveText,
                                     Qt::WindowFlags extraFlags)
    : window_(window)
{
    window.setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint | extraFlags);
    window.setWindowTitle("Details");
    window.setMinimumSize(kBaseWidth, kBaseHeight);
    window.setMaximumSize(kMaxSize, kMaxSize);
    window.resize(kBaseWidth, kBaseHeight);

    ok = new QPushButton("OK", &window);
    ok->setObjectName("PBok");
    save = new QPushButton(saveText, &window);
    save->setObjectName(saveName);
    // Push buttons in a QDialog are auto-default, so without this Return could press one of them.
    for (QPushButton *b : {ok, save}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }

    showRect = makeRoundRect(&window, "RoundRectangleShow", QColor(0xF7, 0xFD, 0xD5));
    showed = makeLabel(&window, "LBshowed", "Getoonde records:");
    QFont bold = showed->font();
    bold.setBold(true);
    showed->setFont(bold);
    showed->setAlignment(Qt::AlignCenter);
    nrShows = makeLabel(&window, "LBnrShows", " 0 / 0");
    QFont big = bold;
    big.setPointSize(15);
    nrShows->setFont(big);
    nrShows->setAlignment(Qt::AlignCenter);
    extraRect = makeRoundRect(&window, "RoundRecEXTRA", Qt::white);
    extra = makeLabel(&window, "LBextra", "info");
    extra->setWordWrap(true);
    extra->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The labels overlap their boxes as siblings, so they must be above them in the stacking order
    // to be seen.
    showed->raise();
    nrShows->raise();
    extra->raise();

    size = new StoredWindowSize(window);
}

// Places nothing itself: the widget gets its geometry at the next Place, so call this before Open.
void ResultWindowFrame::SetContent(QWidget *content, int contentHeight)
{
    content_ = content;
    contentHeight_ = contentHeight;
}

void ResultWindowFrame::Open(int64_t saveText)
{
    // The text is used once: clearing it keeps it from showing up again in the next window that
    // opens.
    if (!DECLenFUNCT::sExtraInfo.empty()) {
        extra->setText(qs(DECLenFUNCT::sExtraInfo));
        DECLenFUNCT::sExtraInfo.clear();
    } else {
        hasExtra = false;
        extraRect->hide();
        extra->hide();
    }

    // Restore comes first because Place and the centring below both read the window's size. On a
    // 1920 by 1080 screen at 0,0 a 754 by 400 window goes to 583,340.
    size->Restore();
    Place();
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect s = screen->geometry();
        window_.move(s.left() + (s.width() - window_.width()) / 2,
                     s.top() + (s.height() - window_.height()) / 2);
    }

    ok->setText(qs(DECLenFUNCT::Tekst(208)));
    save->setText(qs(DECLenFUNCT::Tekst(saveText)));
    showed->setText(qs(DECLenFUNCT::Tekst(172)));
}

void ResultWindowFrame::Place()
{
    // The growth over the base size, never negative because the base is also the minimum. At 854
    // by 500 both are 100: without the explanatory box the content is 854 by 406, and the save
    // button moves to 646,437 with its size unchanged.
    const int dx = window_.width() - kBaseWidth, dy = window_.height() - kBaseHeight;
    if (content_)
        content_->setGeometry(0, 0, kBaseWidth + dx, (hasExtra ? contentHeight_ : 306) + dy);
    ok->setGeometry(37, 337 + dy, 164, 32);
    save->setGeometry(546 + dx, 337 + dy, 168, 32);
    showRect->setGeometry(231, 325 + dy, 283 + dx, 63);
    // The caption takes the box's width: the longer languages do not fit in 152 points.
    showed->setGeometry(236, 327 + dy, 273 + dx, 20);
    nrShows->setGeometry(251, 357 + dy, 243 + dx, 20);
    extraRect->setGeometry(8, 237 + dy, 739 + dx, 76);
    extra->setGeometry(21, 244 + dy, 715 + dx, 69);
}

void ResultWindowFrame::Resized()
{
    Place();
    size->Resized();
}

void ResultWindowFrame::Closed()
{
    size->Close();
}

std::string ResultWindowFrame::Title(const std::string &lead, const std::string &windowName,
                                     bool withFilter)
{
    std::string base = lead + windowName;
    std::string suffix;
    QLabel *line = nullptr;
    if (QWidget *main = platform::MainWindow())
        line = main->findChild<QLabel *>("LBfilteractief");
    if (withFilter && line && !line->text().isEmpty()) {
        // The 3 is the length of " - ": a base of 20 characters leaves 97 for the filter. A base
        // too long for any filter gives 0, not a negative room.
        const int64_t room = std::max<int64_t>(kTitleChars - platform::Len(base) - 3, 0);
        std::string filter = MainFilterText::Short(MainFilterText::State::Current(), room);
        // A line the main filter did not write is shown as it stands.
        if (filter.empty())
            filter = platform::ShownText(line->text().toStdString(), kTitleChars / 2);
        suffix = " - " + filter;
    }
    // The base keeps at least 20 characters, so a very long suffix can take the title past
    // kTitleChars. A suffix of 63 leaves it 57.
    const int64_t room = std::max<int64_t>(kTitleChars - platform::Len(suffix), 20);
    if (platform::Len(base) > room)
        base = platform::ShownText(base, room - 1);
    return base + suffix;
}

std::optional<std::filesystem::path>
ResultWindowFrame::AskSaveTarget(const std::string &title, const std::string &name,
                                 const std::vector<platform::FileType> &types)
{
    const std::string stored = DECLenFUNCT::sGetALGEMEEN("SaveFolder");
    const std::filesystem::path start = stored.empty() ? platform::SpecialFolder::Documents().Path()
                                                       : std::filesystem::path(stored);
    auto target = platform::dialogs().SaveFile(title, start, name, types);
    // An empty result means no target was chosen; the stored folder then stays as it was.
    if (target)
        DECLenFUNCT::SetALGEMEEN("SaveFolder", target->parent_path().string());
    return target;
}

bool ResultWindowFrame::TakeDocumentKey(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Escape || e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        e->accept();
        return true;
    }
    // The key is left unaccepted, so the caller can pass it on to its usual handling.
    return false;
}
