/*
 * Provides message boxes, file dialogs, window centring, clipboard access and opening of files or
 * web pages on top of Qt. Callers get boxes through dialogs(), which returns one replaceable
 * object; its Qt version picks an owner with dialogParent() and blocks until the user answers. The
 * main window pointer is shared by that choice and by CentreOnMainWindow, so SetMainWindow must
 * run before either can use it.
 */
#include "platform_ui/ui.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QStringList>
#include <QUrl>
#include <QWidget>

#include <cmath>

namespace platform {

namespace {

QString q(const std::string &s)
{
    return QString::fromStdString(s);
}

// A type "Images" with extensions png and jpg becomes "Images (*.png *.jpg)", and types are joined
// by ";;" as Qt expects. Extensions are therefore passed without a dot.
QString filterText(const std::vector<FileType> &types)
{
    QStringList parts;
    for (const auto &t : types) {
        QStringList pats;
        for (const auto &e : t.extensions)
            pats << "*." + q(e);
        parts << q(t.name) + " (" + pats.join(' ') + ")";
    }
    return parts.join(";;");
}

// The window a box or file dialog belongs to: the modal window on screen, else
// the main window. Not simply the active window: under X activation comes
// late, so right after a window closed (the end of a job) the active window
// can still be that hidden window, or none, and a box owned by a hidden window
// need not come up in front.
QWidget *dialogParent()
{
    if (QWidget *modal = QApplication::activeModalWidget(); modal && modal->isVisible())
        return modal;
    if (QWidget *active = QApplication::activeWindow(); active && active->isVisible())
        return active;
    if (QWidget *main = MainWindow(); main && main->isVisible())
        return main;
    // Without a visible owner the box opens as a window of its own.
    return nullptr;
}

class QtDialogs : public Dialogs
{
  public:
    void Message(MessageKind kind, const std::string &title, const std::string &text) override
    {
        // Any kind other than Critical or Warning shows the information icon.
        QMessageBox::Icon icon = kind == MessageKind::Critical  ? QMessageBox::Critical
                                 : kind == MessageKind::Warning ? QMessageBox::Warning
                                                                : QMessageBox::Information;
        QMessageBox box(icon, q(title), q(text), QMessageBox::Ok, dialogParent());
        // Qt would otherwise guess the format and could render text containing tags as rich text.
        box.setTextFormat(Qt::PlainText);
        box.exec();
    }
    bool Question(const std::string &title, const std::string &text, const std::string &okCaption,
                  const std::string &cancelCaption) override
    {
        // No standard buttons, so just the two captioned ones below appear.
        QMessageBox box(QMessageBox::Question, q(title), q(text), QMessageBox::NoButton,
                        dialogParent());
        box.setTextFormat(Qt::PlainText);
        QPushButton *ok = box.addButton(q(okCaption), QMessageBox::AcceptRole);
        QPushButton *cancel = box.addButton(q(cancelCaption), QMessageBox::RejectRole);
        // Enter and Escape both lead to cancel by default, so agreeing takes a deliberate choice;
        // closing the box also returns false.
        box.setDefaultButton(cancel);
        box.setEscapeButton(cancel);
        box.exec();
        return box.clickedButton() == ok;
    }
    std::vector<std::filesystem::path> OpenFiles(const std::string &title,
                                                 const std::filesystem::path &startFolder,
                                                 const std::vector<FileType> &types,
                                                 bool multiple) override
    {
        std::vector<std::filesystem::path> out;
        QWidget *parent = dialogParent();
        // A cancelled dialog yields an empty list here and an empty string in the single case, so
        // both return an empty vector.
        if (multiple) {
            for (const QString &f : QFileDialog::getOpenFileNames(
                     parent, q(title), q(startFolder.string()), filterText(types)))
                out.emplace_back(f.toStdString());
        } else {
            QString f = QFileDialog::getOpenFileName(parent, q(title), q(startFolder.string()),
                                                     filterText(types));
            if (!f.isEmpty())
                out.emplace_back(f.toStdString());
        }
        return out;
    }
    std::optional<std::filesystem::path> SaveFile(const std::string &title,
                                                  const std::filesystem::path &startFolder,
                                                  const std::string &suggestedName,
                                                  const std::vector<FileType> &types) override
    {
        // Joining folder and name opens the dialog in that folder with the name filled in.
        QString start = q((startFolder / suggestedName).string());
        QString f =
            QFileDialog::getSaveFileName(dialogParent(), q(title), start, filterText(types));
        if (f.isEmpty())
            return std::nullopt;
        return std::filesystem::path(f.toStdString());
    }
};

// Created at first use and returned by reference, so that SetDialogs can replace the pointer
// itself.
std::unique_ptr<Dialogs> &current()
{
    static std::unique_ptr<Dialogs> d = std::make_unique<QtDialogs>();
    return d;
}

} // namespace

Dialogs &dialogs()
{
    return *current();
}

// The caller receives the previous object and can pass it back later to restore it. References
// obtained from dialogs() stay valid only while that object is kept. The new pointer must not be
// null when dialogs() is next called, as it is dereferenced unchecked.
std::unique_ptr<Dialogs> SetDialogs(std::unique_ptr<Dialogs> d)
{
    std::unique_ptr<Dialogs> old = std::move(current());
    current() = std::move(d);
    return old;
}

// The sum is truncated towards zero as a whole: edge 10, owner 101 and size 50 give 35.5, so 35;
// edge 0, owner 101 and size 200 give -49.5, so -49.
int CentredCoordinate(int ownerEdge, int ownerSize, int size)
{
    return int(std::trunc(double(ownerEdge) + (double(ownerSize) - double(size)) / 2.0));
}

// Uses the window's current size, so size it first. A null window or owner leaves the position
// alone.
void CentreOn(QWidget *window, const QWidget *owner)
{
    if (!window || !owner)
        return;
    QRect o = owner->geometry();
    window->move(CentredCoordinate(o.left(), o.width(), window->width()),
                 CentredCoordinate(o.top(), o.height(), window->height()));
}

namespace {
// Not owned and not cleared when the window is destroyed: call SetMainWindow(nullptr) before that,
// since dialogParent() dereferences it.
QWidget *gMainWindow = nullptr;
}

void SetMainWindow(QWidget *w)
{
    gMainWindow = w;
}
QWidget *MainWindow()
{
    return gMainWindow;
}
void CentreOnMainWindow(QWidget *window)
{
    CentreOn(window, gMainWindow);
}

void SetClipboardText(const std::string &text)
{
    if (QClipboard *c = QGuiApplication::clipboard())
        c->setText(q(text));
}

std::string ClipboardText()
{
    if (QClipboard *c = QGuiApplication::clipboard())
        return c->text().toStdString();
    return {};
}

// Web addresses go straight to the system. Anything else must be an existing file or folder, given
// as a plain path or a file URL; other schemes, such as mailto, return false.
bool OpenWithSystem(const std::string &urlOrPath)
{
    QUrl url(q(urlOrPath));
    if (url.scheme() == "http" || url.scheme() == "https")
        return QDesktopServices::openUrl(url);
    QFileInfo fi(q(urlOrPath));
    if (url.scheme().isEmpty() || url.isLocalFile()) {
        if (url.isLocalFile())
            fi = QFileInfo(url.toLocalFile());
        // Made absolute because a file URL cannot carry a path relative to the working directory.
        if (fi.exists())
            return QDesktopServices::openUrl(QUrl::fromLocalFile(fi.absoluteFilePath()));
    }
    return false;
}

// Stricter than OpenWithSystem: a local path has no host and is refused, so this never opens a
// file.
bool OpenWebPage(const std::string &address)
{
    QUrl url(q(address), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return false;
    if (url.scheme() != "http" && url.scheme() != "https")
        return false;
    return QDesktopServices::openUrl(url);
}

} // namespace platform
