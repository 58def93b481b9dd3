/*
 * Builds a dialog around a ResultWindowFrame, which supplies the buttons, boxes and labels, and
 * fills it during construction. The constructor makes the frame first, then the pages, then runs
 * Event_Open, which reads the mode from DECLenFUNCT::sInstruct and puts the matching report panel
 * on the first page. Saving later goes by the stored mode to find that panel's chart and write it
 * out. Qt's resize, close and key events reach the frame through the overrides at the end, which
 * leave the rest to QDialog.
 */
#include "reports/BANKWindowGraphic.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>

#include <filesystem>
#include <vector>

#include "analysis/ResultWindowFrame.h"
#include "analysis/StoredWindowSize.h"
#include "platform/files.h"
#include "platform/picture.h"
#include "platform/text.h"
#include "platform_ui/PngFile.h"
#include "platform_ui/RectangleControl.h"
#include "platform_ui/ui.h"
#include "reports/RapportBijAF.h"
#include "reports/RapportSaldoVerloop.h"
#include "reports/ReportChartView.h"
#include "reports/ReportMessages.h"
#include "shared/DECLenFUNCT.h"

namespace {

QString qs(const std::string &s)
{
    return QString::fromStdString(s);
}

} // namespace

void BANKWindowGraphic::SetResizeSettleMs(int ms)
{
    StoredWindowSize::SetSettleMs(ms);
}

BANKWindowGraphic::BANKWindowGraphic(QWidget *parent) : QDialog(parent)
{
    setObjectName("BANKWindowGraphic");
    frame_ = std::make_unique<ResultWindowFrame>(*this, "PBopslaanPNG", "Opslaan als PNG",
                                                 Qt::WindowFullscreenButtonHint);
    connect(frame_->ok, &QPushButton::clicked, this, [this] { PBok_Action(); });
    connect(frame_->save, &QPushButton::clicked, this, [this] { PBopslaanPNG_Action(); });
    // The boxes take part in the tab order here.
    frame_->showRect->setFocusPolicy(Qt::TabFocus);
    frame_->extraRect->setFocusPolicy(Qt::TabFocus);

    pages_ = new QStackedWidget(this);
    pages_->setObjectName("PagePanelStart");
    for (int i = 0; i < 2; ++i) {
        auto *page = new QWidget(pages_);
        auto *layout = new QGridLayout(page);
        layout->setContentsMargins(0, 0, 0, 0);
        pages_->addWidget(page);
    }
    pages_->setCurrentIndex(0);
    frame_->SetContent(pages_, 235);
    // Each call places its second widget right after its first, so the calls must follow the chain
    // from the OK button to the pages.
    setTabOrder(frame_->ok, frame_->save);
    setTabOrder(frame_->save, frame_->showRect);
    setTabOrder(frame_->showRect, frame_->extraRect);
    setTabOrder(frame_->extraRect, pages_);

    // Needs frame_ and pages_ in place, since embed puts the panel on page 0. Opened turns true
    // only afterwards, so a resize made by the opening itself arrives while it is still false.
    Event_Open();
    frame_->size->Opened = true;
}

// Defined here because the header only declares ResultWindowFrame, and unique_ptr needs the
// complete type to delete it.
BANKWindowGraphic::~BANKWindowGraphic() = default;

QPushButton *BANKWindowGraphic::PBok() const
{
    return frame_->ok;
}
QPushButton *BANKWindowGraphic::PBopslaanPNG() const
{
    return frame_->save;
}
RectangleControl *BANKWindowGraphic::RoundRectangleShow() const
{
    return frame_->showRect;
}
QLabel *BANKWindowGraphic::LBshowed() const
{
    return frame_->showed;
}
QLabel *BANKWindowGraphic::LBnrShows() const
{
    return frame_->nrShows;
}
RectangleControl *BANKWindowGraphic::RoundRecEXTRA() const
{
    return frame_->extraRect;
}
QLabel *BANKWindowGraphic::LBextra() const
{
    return frame_->extra;
}

bool BANKWindowGraphic::IsEventImplemented(const std::string &name) const
{
    // Case does not count: "resized" gives true.
    for (const char *e : {"Open", "Resized", "Close"})
        if (platform::EqualsCI(name, e))
            return true;
    return false;
}

void BANKWindowGraphic::Event_Open()
{
    frame_->Open(173);

    // A copy, so saving keeps to the mode of this opening even if sInstruct changes later. A value
    // other than "1", "2" or "3" leaves both panel pointers null.
    sType = DECLenFUNCT::sInstruct;
    if (sType == "1" || sType == "2") {
        setWindowTitle(qs(ResultWindowFrame::Title("", DECLenFUNCT::sWindowName)));
        Rapport03 = new RapportSaldoVerloop();
        embed(Rapport03);
        Rapport03->Open();
    } else if (sType == "3") {
        setWindowTitle(qs(ResultWindowFrame::Title("", DECLenFUNCT::sWindowName, false)));
        Rapport01 = new RapportBijAF();
        embed(Rapport01);
        Rapport01->Open();
    }
}

void BANKWindowGraphic::embed(QWidget *panel)
{
    QWidget *page = pages_->widget(0);
    // The page becomes the panel's owner and deletes it with the window.
    panel->setParent(page);
    // The layout sizes the panel only when it is activated; until then this gives it the page's
    // size, in time for its Open right after embed.
    panel->setGeometry(0, 0, page->width(), page->height());
    static_cast<QGridLayout *>(page->layout())->addWidget(panel, 0, 0);
}

void BANKWindowGraphic::PBok_Action()
{
    close();
}

void BANKWindowGraphic::PBopslaanPNG_Action()
{
    const std::vector<platform::FileType> types = {{"PNG/Icture", {"png"}}};
    const bool balance = sType == "1" || sType == "2";
    const bool credits = sType == "3";
    const std::string name = balance ? "Grafiek.png" : credits ? "AfBij.png" : "";
    const auto target = ResultWindowFrame::AskSaveTarget(
        DECLenFUNCT::Tekst(ReportMessages::kSaveTitle), name, types);
    if (!target)
        return;

    // The mode and its panel must both be there; otherwise the action ends without a message.
    ReportChartView *chart = balance && Rapport03   ? Rapport03->ChartView1()
                             : credits && Rapport01 ? Rapport01->ChartView1()
                                                    : nullptr;
    if (!chart)
        return;
    if (credits)
        chart->Animate = false;
    std::string error;
    bool saved = false;
    try {
        const std::shared_ptr<platform::Picture> picture = chart->ExportAsPicture();
        if (!picture)
            error = "no picture";
        else
            saved = platform::SavePicturePng(*picture, target->string(), error);
    } catch (const std::exception &e) {
        // Kept as text instead of passed on, so the code below still turns Animate back on and
        // shows the warning.
        error = e.what();
    }
    if (credits)
        chart->Animate = true;
    if (!saved)
        platform::dialogs().Message(platform::MessageKind::Warning, "",
                                    DECLenFUNCT::Tekst(ReportMessages::kSaveFailed) + " " + error);
}

void BANKWindowGraphic::Event_Resized()
{
    // frame_ stays null until make_unique returns in the constructor, and a resize may come before
    // that.
    if (frame_)
        frame_->Resized();
}

void BANKWindowGraphic::Event_Close()
{
    frame_->Closed();
}

void BANKWindowGraphic::resizeEvent(QResizeEvent *e)
{
    QDialog::resizeEvent(e);
    Event_Resized();
}

void BANKWindowGraphic::closeEvent(QCloseEvent *e)
{
    // The frame is told first, before QDialog handles the close; PBok_Action comes through here
    // too, by way of close().
    Event_Close();
    QDialog::closeEvent(e);
}

void BANKWindowGraphic::keyPressEvent(QKeyEvent *e)
{
    // A key the frame does not take keeps its usual dialog meaning, such as Escape.
    if (!ResultWindowFrame::TakeDocumentKey(e))
        QDialog::keyPressEvent(e);
}
