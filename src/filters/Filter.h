#pragma once
// The smart-filter and pivot window: a table, filter rows (field, operator,
// value), and either the fields to show (filter mode) or the pivot's column,
// row, value and operation (pivot mode). It restores the last definition
// when it opens, saves it when it closes, and runs it through the general
// status window. Return and Escape press none of its buttons.
#include <QDialog>

#include <memory>
#include <string>
#include <vector>

#include "platform_ui/OpenOnce.h"
#include "platform_ui/SingleWindow.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTreeWidget;
struct FilterQueryResult;

class Filter : public platform::OpenOnce<QDialog>, public platform::SingleWindow<Filter>
{
    Q_OBJECT
    friend class platform::SingleWindow<Filter>;

  public:
    ~Filter() override;

    // Whether the last run ended with a result in DECLenFUNCT::Dshare (also
    // one without rows); false after a cancel, a failure or a refusal.
    static bool LastRunPublished();

    // The chosen table ("" while none), its sorted column names, and the
    // value chooser's answer.
    std::string sTabel;
    std::vector<std::string> sSelVelden;
    std::string sFilter;

    QComboBox *POPMtabel() const { return popTabel_; }
    QLabel *LBtabel() const { return lbTabel_; }
    QTreeWidget *LBfilter() const { return lbFilter_; }
    QComboBox *POPMveld() const { return popVeld_; }
    QLabel *LBveld() const { return lbVeld_; }
    QComboBox *POPMbewerking() const { return popBewerking_; }
    QLineEdit *TFfilterwaarde() const { return tfWaarde_; }
    QLabel *LBsoort() const { return lbSoort_; }
    QLabel *LBfilters() const { return lbFilters_; }
    QPushButton *PBtoevoegen() const { return pbToevoegen_; }
    QPushButton *PBremove() const { return pbRemove_; }
    QPushButton *PBuitvoeren() const { return pbUitvoeren_; }
    QPushButton *PBannuleren() const { return pbAnnuleren_; }
    QPushButton *PBselWaarde() const { return pbSelWaarde_; }
    QCheckBox *CBamt2saldo() const { return cbAmt2saldo_; }
    QStackedWidget *PPFilterDraai() const { return pages_; }
    QListWidget *ListBveldenAAN() const { return listAan_; }
    QLabel *LBveldaan() const { return lbVeldaan_; }
    QPushButton *PBremoveField() const { return pbRemoveField_; }
    QPushButton *PBaddField() const { return pbAddField_; }
    QPushButton *PBremoveall() const { return pbRemoveAll_; }
    QPushButton *PBaddAll() const { return pbAddAll_; }
    QLabel *LBvelduit() const { return lbVelduit_; }
    QListWidget *ListBveldenUIT() const { return listUit_; }
    QLabel *LBkolom() const { return lbKolom_; }
    QLabel *LBrij() const { return lbRij_; }
    QLabel *LBwaarde() const { return lbWaarde_; }
    QLabel *LBberwerking() const { return lbBewerking_; }
    QComboBox *PMdraaiCOL() const { return pmCol_; }
    QComboBox *PMdraaiROW() const { return pmRow_; }
    QComboBox *PMdraaiVALUE() const { return pmValue_; }
    QComboBox *PMdraaiBEWERKING() const { return pmBewerking_; }
    QRadioButton *RBfilter() const { return rbFilter_; }
    QRadioButton *RBdraaitabel() const { return rbDraai_; }

    void POPMtabel_Change();
    // Edits the value of the double-clicked filter row (-1: no row hit).
    void LBfilter_DoubleClick(int row);
    void PBtoevoegen_Action();
    void PBremove_Action();
    void PBuitvoeren_Action();
    void PBannuleren_Action();
    void PBselWaarde_Action();
    void PBremoveField_Action();
    void PBaddField_Action();
    void PBremoveall_Action();
    void PBaddAll_Action();
    void RBfilter_Action();
    void RBdraaitabel_Action();
    void Event_Close();

  protected:
    void Event_Open() override;
    void keyPressEvent(QKeyEvent *e) override;
    void closeEvent(QCloseEvent *e) override;

  private:
    Filter();
    void showOutcome(const FilterQueryResult &outcome);

    QComboBox *popTabel_ = nullptr;
    QLabel *lbTabel_ = nullptr;
    QTreeWidget *lbFilter_ = nullptr;
    QComboBox *popVeld_ = nullptr;
    QLabel *lbVeld_ = nullptr;
    QComboBox *popBewerking_ = nullptr;
    QLineEdit *tfWaarde_ = nullptr;
    QLabel *lbSoort_ = nullptr;
    QLabel *lbFilters_ = nullptr;
    QPushButton *pbToevoegen_ = nullptr;
    QPushButton *pbRemove_ = nullptr;
    QPushButton *pbUitvoeren_ = nullptr;
    QPushButton *pbAnnuleren_ = nullptr;
    QPushButton *pbSelWaarde_ = nullptr;
    QCheckBox *cbAmt2saldo_ = nullptr;
    QStackedWidget *pages_ = nullptr;
    QListWidget *listAan_ = nullptr;
    QLabel *lbVeldaan_ = nullptr;
    QPushButton *pbRemoveField_ = nullptr;
    QPushButton *pbAddField_ = nullptr;
    QPushButton *pbRemoveAll_ = nullptr;
    QPushButton *pbAddAll_ = nullptr;
    QLabel *lbVelduit_ = nullptr;
    QListWidget *listUit_ = nullptr;
    QLabel *lbKolom_ = nullptr;
    QLabel *lbRij_ = nullptr;
    QLabel *lbWaarde_ = nullptr;
    QLabel *lbBewerking_ = nullptr;
    QComboBox *pmCol_ = nullptr;
    QComboBox *pmRow_ = nullptr;
    QComboBox *pmValue_ = nullptr;
    QComboBox *pmBewerking_ = nullptr;
    QRadioButton *rbFilter_ = nullptr;
    QRadioButton *rbDraai_ = nullptr;
    bool closed_ = false;
};
