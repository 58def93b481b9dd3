#include "analysis/ADFWindowDetails.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>

#include <cmath>

#include "analysis/ADFtextInputWindow.h"
#include "analysis/FendrixShow.h"
#include "analysis/ResultCommands.h"
#include "analysis/ResultListModel.h"
#include "analysis/StoredWindowSize.h"
#include "analysis/WindowSTATUSgeneral.h"
#include "platform/text.h"
#include "platform_ui/ui.h"
#include "shared/DECLenFUNCT.h"

namespace {

constexpr int kBaseWidth = 754;
constexpr int kBaseHeight = 400;
// A block is appended once the top row has moved this far past the last load.
constexpr int64_t kLoadDistance = 20000;

// A rounded rectangle with a one-point black border.
class RoundRect : public QWidget
{
  public:
    RoundRect(QWidget *parent, QColor fill) : QWidget(parent), fill_(fill) {}

  protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(fill_);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    }

  private:
    QColor fill_;
};

QLabel *makeLabel(QWidget *parent, const char *name, const QString &text)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(name);
    l->setAttribute(Qt::WA_TranslucentBackground);
    return l;
}

QString qs(const std::string &s)
{
    return QString::fromStdString(s);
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

void ADFWindowDetails::SetResizeSettleMs(int ms)
{
    StoredWindowSize::SetSettleMs(ms);
}

ADFWindowDetails::ADFWindowDetails(QWidget *parent) : QDialog(parent)
{
    setObjectName("ADFWindowDetails");
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    setWindowTitle("Details");
    setMinimumSize(kBaseWidth, kBaseHeight);
    setMaximumSize(32000, 32000);
    resize(kBaseWidth, kBaseHeight);

    model_ = new ResultListModel(this);
    list_ = new QTableView(this);
    list_->setObjectName("LBdetails");
    list_->setModel(model_);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    list_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    list_->setWordWrap(false);
    list_->setShowGrid(false);
    list_->verticalHeader()->hide();
    list_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    list_->verticalHeader()->setDefaultSectionSize(list_->fontMetrics().height() + 6);
    list_->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    list_->horizontalHeader()->setHighlightSections(false);
    list_->horizontalHeader()->hide();
    list_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(list_, &QTableView::pressed, this,
            [this](const QModelIndex &i) { LBdetails_CellClick(i.row(), i.column()); });
    connect(list_, &QTableView::doubleClicked, this,
            [this](const QModelIndex &i) { LBdetails_DoubleClick(i.row(), i.column()); });
    connect(list_, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        const QModelIndex i = list_->indexAt(at);
        if (i.isValid())
            LBdetails_CellClick(i.row(), i.column());
        QMenu menu(this);
        LBdetails_ConstructContextualMenu(&menu);
        if (QAction *chosen = menu.exec(list_->viewport()->mapToGlobal(at)))
            LBdetails_ContextualMenuAction(chosen->text());
    });
    connect(list_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { scrolled(); });

    ok_ = new QPushButton("OK", this);
    ok_->setObjectName("PBok");
    save_ = new QPushButton("Opslaan als Excel", this);
    save_->setObjectName("PBopslaanODS");
    for (QPushButton *b : {ok_, save_}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    connect(ok_, &QPushButton::clicked, this, [this] { PBok_Action(); });
    connect(save_, &QPushButton::clicked, this, [this] { PBopslaanODS_Action(); });

    showRect_ = new RoundRect(this, QColor(247, 253, 213));
    showRect_->setObjectName("RoundRectangleShow");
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
    extraRect_ = new RoundRect(this, Qt::white);
    extraRect_->setObjectName("RoundRecEXTRA");
    extra_ = makeLabel(this, "LBextra", "info");
    extra_->setWordWrap(true);
    extra_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    extra_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    showed_->raise();
    nrShows_->raise();
    extra_->raise();

    size_ = new StoredWindowSize(*this);

    Event_Open();
    size_->Opened = true;
}

ADFWindowDetails::~ADFWindowDetails() = default;

void ADFWindowDetails::Event_Open()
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
    save_->setText(qs(DECLenFUNCT::Tekst(170)));
    showed_->setText(qs(DECLenFUNCT::Tekst(172)));

    if (DECLenFUNCT::sInstruct != "1" && DECLenFUNCT::sInstruct != "2") {
        save_->setEnabled(false); // nothing to save
        return;
    }
    const std::string &name = DECLenFUNCT::sWindowName;
    std::string suffix;
    if (platform::InStr(name, "Filter op") == 0 && platform::InStr(name, "Draaitabel op") == 0) {
        const std::string label = filterLabelText();
        if (!label.empty())
            suffix = " - " + label;
    }
    setWindowTitle(qs("Details - " + name + suffix));
    DataSetAdd = DECLenFUNCT::Dshare;
    save_->setEnabled(DataSetAdd != nullptr);
    Showdata();
}

void ADFWindowDetails::Showdata()
{
    if (!DataSetAdd)
        return;
    model_->SetDataset(DataSetAdd);
    list_->horizontalHeader()->show();
    iHead.clear();
    widths_.clear();
    for (int64_t c = 1; c <= DataSetAdd->colcount; ++c) {
        const int64_t type = DataSetAdd->GetType(c);
        iHead.push_back(type);
        const int width = ResultCommands::ColumnWidth(type);
        list_->setColumnWidth(int(c - 1), width);
        widths_ += (widths_.empty() ? "" : ",") + std::to_string(width);
    }
    addrows(iRowBasicADD);
    iLastScrollpos = ScrollPosition();
}

void ADFWindowDetails::addrows(int64_t n)
{
    if (!DataSetAdd || DataSetAdd->sData.empty())
        return;
    model_->AddRows(n);
    iRowShowCount = model_->LoadedRows();
    iLastdata =
        std::min<int64_t>(iRowShowCount * DataSetAdd->colcount, int64_t(DataSetAdd->sData.size()));
    showTotalRow();
}

void ADFWindowDetails::showTotalRow()
{
    nrShows_->setText(qs(platform::IntText(iRowShowCount) + " / " +
                         platform::IntText(DataSetAdd ? DataSetAdd->rowcount : 0)));
}

int64_t ADFWindowDetails::ScrollPosition() const
{
    const int row = list_->rowAt(0);
    return row < 0 ? 0 : row;
}

void ADFWindowDetails::scrolled()
{
    const int64_t top = ScrollPosition();
    if (top - iLastScrollpos > kLoadDistance) {
        iLastScrollpos = top;
        addrows(iRowBasicADD);
    }
}

QString ADFWindowDetails::CellText(int64_t row, int64_t column) const
{
    return model_->DisplayText(row, column);
}

QString ADFWindowDetails::Heading(int64_t column) const
{
    return model_->Heading(column);
}

void ADFWindowDetails::LBdetails_CellClick(int row, int column)
{
    iRowClick = row;
    iColClick = column;
}

void ADFWindowDetails::PBok_Action()
{
    close();
}

void ADFWindowDetails::PBopslaanODS_Action()
{
    if (!DataSetAdd)
        return;
    const std::vector<platform::FileType> types = {{"XLSX/Excel", {"xlsx"}}};
    const std::string stored = DECLenFUNCT::sGetALGEMEEN("SaveFolder");
    const std::filesystem::path start = stored.empty() ? platform::SpecialFolder::Documents().Path()
                                                       : std::filesystem::path(stored);
    const auto target =
        platform::dialogs().SaveFile("Opslaan als XLSX/Excel", start, "ExportDetails.xlsx", types);
    if (!target)
        return;
    DECLenFUNCT::SetALGEMEEN("SaveFolder", target->parent_path().string());
    DECLenFUNCT::Dshare = DataSetAdd;
    DECLenFUNCT::Fshare = platform::FolderItem(*target);
    DECLenFUNCT::iTaskprogressBar = 2;
    WindowSTATUSgeneral::Instance()->exec();
}

void ADFWindowDetails::Event_Resized()
{
    placeControls();
    size_->Resized();
}

void ADFWindowDetails::Event_Close()
{
    size_->Close();
    DataSetAdd = nullptr;
}

void ADFWindowDetails::placeControls()
{
    const int dx = width() - kBaseWidth, dy = height() - kBaseHeight;
    list_->setGeometry(0, 0, kBaseWidth + dx, (hasExtra_ ? 225 : 306) + dy);
    ok_->setGeometry(37, 337 + dy, 164, 32);
    save_->setGeometry(546 + dx, 337 + dy, 168, 32);
    showRect_->setGeometry(231, 325 + dy, 283 + dx, 63);
    // The caption uses the panel's width: the longer languages do not fit in 152 points.
    showed_->setGeometry(236, 327 + dy, 273 + dx, 20);
    nrShows_->setGeometry(251, 357 + dy, 243 + dx, 20);
    extraRect_->setGeometry(8, 237 + dy, 739 + dx, 76);
    extra_->setGeometry(21, 244 + dy, 715 + dx, 69);
}

void ADFWindowDetails::resizeEvent(QResizeEvent *e)
{
    QDialog::resizeEvent(e);
    Event_Resized();
}

void ADFWindowDetails::closeEvent(QCloseEvent *e)
{
    Event_Close();
    QDialog::closeEvent(e);
}

void ADFWindowDetails::keyPressEvent(QKeyEvent *e)
{
    // A document window: Escape and Return do not close it.
    if (e->key() == Qt::Key_Escape || e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e);
}

// --- Context menu, copies, derived data sets and drill-down ---

void ADFWindowDetails::LBdetails_ConstructContextualMenu(QMenu *menu)
{
    menu->addAction("Alle regels naar klembord");
    menu->addAction("Regel naar klembord");
    menu->addAction("Cel naar klembord");
    menu->addSeparator();
    menu->addAction("QuickFilter");
    menu->addAction("Zoek");
    menu->addAction("Som kolommen");
}

void ADFWindowDetails::LBdetails_ContextualMenuAction(const QString &itemText)
{
    if (itemText == "Alle regels naar klembord") {
        copyAllRows();
    } else if (itemText == "Regel naar klembord") {
        copyRow();
    } else if (itemText == "Cel naar klembord") {
        copyCell();
    } else if (itemText == "QuickFilter") {
        if (!DataSetAdd)
            return;
        DECLenFUNCT::sSHARE = "Geef filter voor veld " + Heading(iColClick).toStdString() + ":";
        DECLenFUNCT::sVALUE.clear();
        ADFtextInputWindow::Instance()->exec();
        if (!DECLenFUNCT::sSHARE.empty())
            QuickFilterdataSet(DECLenFUNCT::sSHARE, iColClick);
    } else if (itemText == "Zoek") {
        if (!DataSetAdd)
            return;
        DECLenFUNCT::sSHARE = "Geef zoekterm op :";
        DECLenFUNCT::sVALUE.clear();
        ADFtextInputWindow::Instance()->exec();
        if (!DECLenFUNCT::sSHARE.empty())
            SearchINdataSet(DECLenFUNCT::sSHARE);
    } else if (itemText == "Som kolommen") {
        sumCols();
    }
}

void ADFWindowDetails::copyAllRows()
{
    if (iRowShowCount == 0)
        return;
    const int64_t cols = model_->columnCount();
    std::string text;
    for (int64_t c = 0; c < cols; ++c)
        text += (c ? "\t" : "") + Heading(c).toStdString();
    text += "\r\n";
    for (int64_t r = 0; r < iRowShowCount; ++r) {
        for (int64_t c = 0; c < cols; ++c)
            text += (c ? "\t" : "") + DECLenFUNCT::NonASCIIReplace(CellText(r, c).toStdString());
        text += "\r\n";
    }
    platform::SetClipboardText(text);
}

void ADFWindowDetails::copyRow()
{
    if (iRowClick < 0 || iRowClick >= iRowShowCount)
        return;
    std::string text;
    for (int64_t c = 0; c < model_->columnCount(); ++c)
        text += DECLenFUNCT::NonASCIIReplace(CellText(iRowClick, c).toStdString()) + "\t";
    platform::SetClipboardText(text);
}

void ADFWindowDetails::copyCell()
{
    if (iRowClick < 0 || iRowClick >= iRowShowCount)
        return;
    platform::SetClipboardText(CellText(iRowClick, iColClick).toStdString());
}

void ADFWindowDetails::QuickFilterdataSet(const std::string &value, int64_t column)
{
    if (!DataSetAdd)
        return;
    DatasetRef ds = ResultCommands::QuickFilter(*DataSetAdd, value, column);
    Fendrix::OpenResult(ds, "Quickfilter op kolom " + Heading(column).toStdString() +
                                " met waarde " + value);
}

void ADFWindowDetails::SearchINdataSet(const std::string &term)
{
    if (!DataSetAdd)
        return;
    Fendrix::OpenResult(ResultCommands::Search(*DataSetAdd, term), "Zoek op " + term);
}

void ADFWindowDetails::sumCols()
{
    if (!DataSetAdd)
        return;
    Fendrix::OpenResult(ResultCommands::SumColumns(*DataSetAdd, iHead), "Som velden");
}

void ADFWindowDetails::LBdetails_DoubleClick(int row, int column)
{
    if (!DataSetAdd || row < 0 || row >= iRowShowCount || column < 0)
        return;
    const std::string h = Heading(column).toStdString();
    const std::string v = CellText(row, column).toStdString();
    if (platform::EqualsCI(h, "PartyIBAN")) {
        if (!v.empty())
            Fendrix::ShowIBAN(v);
    } else if (platform::EqualsCI(h, "BookgDt") || platform::EqualsCI(h, "ValDt")) {
        if (platform::EqualsCI(Heading(0).toStdString(), "Weekdag"))
            Fendrix::Showweekdaytransactions(platform::Left(CellText(row, 0).toStdString(), 1), h);
    } else if (platform::EqualsCI(h, "Getal")) {
        if (!v.empty())
            Fendrix::ShowGetalfreqentie(int64_t(std::trunc(platform::Val(v))), false);
    } else if (platform::EqualsCI(h, "amnt")) {
        if (!v.empty())
            Fendrix::ShowAMNT(v);
    }
}
