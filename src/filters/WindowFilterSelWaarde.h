/*
 * Keeps its working state in two list models, so the views, the move buttons and OK all read the
 * same values. The window deletes itself on closing, and the pointers its accessors return are
 * valid only until then.
 */
#pragma once
// The value chooser of the smart-filter window: the distinct values of the
// chosen field (at most 30000) in one list, the values collected in another;
// OK hands them to Filter::sFilter joined by "|".
#include <QDialog>

#include <vector>

#include "platform_ui/OpenOnce.h"
#include "platform_ui/SingleWindow.h"

class QLabel;
class QPushButton;
class QTableView;
class ValueListModel;

class WindowFilterSelWaarde : public platform::OpenOnce<QDialog>,
                              public platform::SingleWindow<WindowFilterSelWaarde>
{
    Q_OBJECT
    friend class platform::SingleWindow<WindowFilterSelWaarde>;

  public:
    // Limits what is loaded from the database, and thereby how many rows a move has to copy.
    static constexpr int kMaxValues = 30000;
    ~WindowFilterSelWaarde() override;

    QLabel *LBwaarden() const { return lbWaarden_; }
    QTableView *LBuniekwaarde() const { return lbUniek_; }
    QPushButton *PBremoveField() const { return pbRemoveField_; }
    QPushButton *PBaddField() const { return pbAddField_; }
    QLabel *LBfil() const { return lbFil_; }
    QTableView *LBfilter() const { return lbFilter_; }
    QPushButton *PBok() const { return pbOk_; }
    QPushButton *PBannuleren() const { return pbAnnuleren_; }
    ValueListModel *UniekModel() const { return uniek_; }
    ValueListModel *FilterModel() const { return chosen_; }

    void PBok_Action();
    void PBannuleren_Action();
    // Takes the selected values out of the left list and appends them to the filter list;
    // PBaddField_Action() does the reverse.
    void PBremoveField_Action();
    void PBaddField_Action();

  protected:
    void Event_Open() override;
    void keyPressEvent(QKeyEvent *e) override;
    void closeEvent(QCloseEvent *e) override;

  private:
    // Private, so that instances come only through the befriended SingleWindow.
    WindowFilterSelWaarde();

    QLabel *lbWaarden_ = nullptr;
    QTableView *lbUniek_ = nullptr;
    QPushButton *pbRemoveField_ = nullptr;
    QPushButton *pbAddField_ = nullptr;
    QLabel *lbFil_ = nullptr;
    QTableView *lbFilter_ = nullptr;
    QPushButton *pbOk_ = nullptr;
    QPushButton *pbAnnuleren_ = nullptr;
    // The source list's model, followed by the filter list's; both are children of the window,
    // which deletes them.
    ValueListModel *uniek_ = nullptr;
    ValueListModel *chosen_ = nullptr;
};
