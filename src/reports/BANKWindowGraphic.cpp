#include "reports/BANKWindowGraphic.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>
#include <QTimer>

#include <cmath>
#include <filesystem>
#include <vector>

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

constexpr int kBaseWidth = 754;
constexpr int kBaseHeight = 400;
constexpr int kMaxSize = 32000;

QString qs(const std::string &s)
{
    return QString::fromStdString(s);
}

QLabel *makeLabel(QWidget *parent, const char *name, const QString &text)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(name);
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
    r->setFocusPolicy(Qt::TabFocus);
    return r;
}

// The main window's summary of the active main filter.
std::string filterLabelText()
{
    if (QWidget *main = platform::MainWindow())
        if (auto *label = main->findChild<QLabel *>("LBfilteractief"))
            return label->text().toStdString();
    return {};
}

} // namespace

void BANKWindowGraphic::SetResizeSettleMs(int ms)
{
    StoredWindowSize::SetSettleMs(ms);
}

BANKWindowGraphic::BANKWindowGraphic(QWidget *parent) : QDialog(parent)
{
    setObjectName("BANKWindowGraphic");
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint |
                   Qt::WindowFullscreenButtonHint);
    setWindowTitle("Details");
    setMinimumSize(kBaseWidth, kBaseHeight);
    setMaximumSize(kMaxSize, kMaxSize);
    resize(kBaseWidth, kBaseHeight);

    ok_ = new QPushButton("OK", this);
    ok_->setObjectName("PBok");
    save_ = new QPushButton("Opslaan als PNG", this);
    save_->setObjectName("PBopslaanPNG");
    for (QPushButton *b : {ok_, save_}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    connect(ok_, &QPushButton::clicked, this, [this] { PBok_Action(); });
    connect(save_, &QPushButton::clicked, this, [this] { PBopslaanPNG_Action(); });

    showRect_ = makeRoundRect(this, "RoundRectangleShow", QColor(0xF7, 0xFD, 0xD5));
    showed_ = makeLabel(this, "LBshowed", "Getoonde records:");
    QFont bold = showed_->font();
    bold.setBold(true);
    showed_->setFont(bold);
    showed_->setAlignment(Qt::AlignCenter);
    nrShows_ = makeLabel(this, "LBnrShows", " 0 / 0");
    QFont big = bold;
    big.setPointSize(15);
    nrShows_->setFont(big);
    nrShows_->setAlignment(Qt::AlignCenter);
    extraRect_ = makeRoundRect(this, "RoundRecEXTRA", Qt::white);
    extra_ = makeLabel(this, "LBextra", "info");
    extra_->setWordWrap(true);
    extra_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    showed_->raise();
    nrShows_->raise();
    extra_->raise();

    pages_ = new QStackedWidget(this);
    pages_->setObjectName("PagePanelStart");
    for (int i = 0; i < 2; ++i) {
        auto *page = new QWidget(pages_);
        auto *layout = new QGridLayout(page);
        layout->setContentsMargins(0, 0, 0, 0);
        pages_->addWidget(page);
    }
    pages_->setCurrentIndex(0);
    setTabOrder(ok_, save_);
    setTabOrder(save_, showRect_);
    setTabOrder(showRect_, extraRect_);
    setTabOrder(extraRect_, pages_);

    size_ = new StoredWindowSize(*this);

    Event_Open();
    size_->Opened = true;
}

BANKWindowGraphic::~BANKWindowGraphic() = default;

bool BANKWindowGraphic::IsEventImplemented(const std::string &name) const
{
    for (const char *e : {"Open", "Resized", "Close"})
        if (platform::EqualsCI(name, e))
            return true;
    return false;
}

void BANKWindowGraphic::Event_Open()
{
    if (!DECLenFUNCT::sExtraInfo.empty()) {
        extra_->setText(qs(DECLenFUNCT::sExtraInfo));
        DECLenFUNCT::sExtraInfo.clear();
    } else {
        hasExtra_ = false;
        extraRect_->hide();
        extra_->hide();
    }

    size_->Restore();
    placeControls();
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect s = screen->geometry();
        move(s.left() + (s.width() - width()) / 2, s.top() + (s.height() - height()) / 2);
    }

    ok_->setText(qs(DECLenFUNCT::Tekst(208)));
    save_->setText(qs(DECLenFUNCT::Tekst(173)));
    showed_->setText(qs(DECLenFUNCT::Tekst(172)));

    sType = DECLenFUNCT::sInstruct;
    if (sType == "1" || sType == "2") {
        const std::string &name = DECLenFUNCT::sWindowName;
        std::string suffix;
        if (platform::InStr(name, "Filter op") == 0 &&
            platform::InStr(name, "Draaitabel op") == 0) {
            const std::string label = filterLabelText();
            if (!label.empty())
                suffix = " - " + label;
        }
        setWindowTitle(qs(name + suffix));
        Rapport03 = new RapportSaldoVerloop();
        embed(Rapport03);
        Rapport03->Open();
    } else if (sType == "3") {
        setWindowTitle(qs(DECLenFUNCT::sWindowName));
        Rapport01 = new RapportBijAF();
        embed(Rapport01);
        Rapport01->Open();
    }
}

void BANKWindowGraphic::embed(QWidget *panel)
{
    QWidget *page = pages_->widget(0);
    panel->setParent(page);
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
    const std::string stored = DECLenFUNCT::sGetALGEMEEN("SaveFolder");
    const std::filesystem::path start = stored.empty() ? platform::SpecialFolder::Documents().Path()
                                                       : std::filesystem::path(stored);
    const bool balance = sType == "1" || sType == "2";
    const bool credits = sType == "3";
    const std::string name = balance ? "Grafiek.png" : credits ? "AfBij.png" : "";
    const auto target =
        platform::dialogs().SaveFile("Opslaan als PNG afbeelding", start, name, types);
    if (!target)
        return;
    DECLenFUNCT::SetALGEMEEN("SaveFolder", target->parent_path().string());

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
        const std::shared_ptr<platform::Picture> picture = chart->ExportFinishedPicture();
        if (!picture)
            error = "no picture";
        else
            saved = platform::SavePicturePng(*picture, target->string(), error);
    } catch (const std::exception &e) {
        error = e.what();
    }
    if (credits)
        chart->Animate = true;
    if (!saved)
        platform::dialogs().Message(platform::MessageKind::Warning, "",
                                    std::string(ReportMessages::kSaveFailed) + error);
}

void BANKWindowGraphic::Event_Resized()
{
    placeControls();
    size_->Resized();
}

void BANKWindowGraphic::Event_Close()
{
    size_->Close();
}

void BANKWindowGraphic::placeControls()
{
    const int dx = width() - kBaseWidth, dy = height() - kBaseHeight;
    pages_->setGeometry(0, 0, kBaseWidth + dx, (hasExtra_ ? 235 : 306) + dy);
    ok_->setGeometry(37, 337 + dy, 164, 32);
    save_->setGeometry(546 + dx, 337 + dy, 168, 32);
    showRect_->setGeometry(231, 325 + dy, 283 + dx, 63);
    // The caption takes the box's width: the longer languages do not fit in 152 points.
    showed_->setGeometry(236, 327 + dy, 273 + dx, 20);
    nrShows_->setGeometry(251, 357 + dy, 243 + dx, 20);
    extraRect_->setGeometry(8, 237 + dy, 739 + dx, 76);
    extra_->setGeometry(21, 244 + dy, 715 + dx, 69);
}

void BANKWindowGraphic::resizeEvent(QResizeEvent *e)
{
    QDialog::resizeEvent(e);
    Event_Resized();
}

void BANKWindowGraphic::closeEvent(QCloseEvent *e)
{
    Event_Close();
    QDialog::closeEvent(e);
}

void BANKWindowGraphic::keyPressEvent(QKeyEvent *e)
{
    // A document window: Escape and Return do not close it.
    if (e->key() == Qt::Key_Escape || e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e);
}
