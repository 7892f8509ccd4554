#pragma once

#include "mainwindow/traitcatalogue.h"

#include <QTabWidget>
#include <QtGlobal>

class QAction;
class QCheckBox;
class QGraphicsView;
class QGridLayout;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QToolButton;
class QMainWindow;
class QMenu;
class QMenuBar;
class QPlainTextEdit;
class ProblemsPanel;
class QPushButton;
class QStatusBar;
class QVBoxLayout;
class QWidget;

// A tab widget that paints its frame on the calling thread. Painted at once,
// the frame's long translucent lines are blended by the raster engine in
// parallel, on a pool of threads that the first paint starts and then waits
// for; painted in short pieces, they are blended in place, to the same
// pixels.
class FrameTabs : public QTabWidget
{
public:
    using QTabWidget::QTabWidget;

protected:
    void paintEvent(QPaintEvent *event) override;
};

// The main window's form: every action, widget and layout, named by object
// name. The 109 trait buttons come from the trait table rather than being
// written out one by one.
class Ui_MainWindow
{
public:
    QAction *actionOpen;
    QAction *actionSave;
    QAction *actionSave_As;
    QAction *actionClose;
    QAction *actionReload_File;
    QAction *actionReload_Text_not_file;
    QAction *actionChange_character_index;
    QAction *actionToggle_DNA_field;
    QAction *actionToggle_Death_date_field;
    QAction *actionOpen_in_File_Explorer;
    QAction *actionOpen_Characters;
    QAction *actionSave_Characters;
    QAction *actionSave_Characters_As;
    QAction *actionImport_Characters;
    QAction *actionArrange_Tree;
    QAction *actionUndo;
    QAction *actionRedo;

    QWidget *centralwidget;
    QHBoxLayout *horizontalLayout;
    QTabWidget *tabWidget;
    QWidget *tab;
    QHBoxLayout *horizontalLayout_5;
    QGroupBox *groupBox;
    QGridLayout *gridLayout;
    QLabel *name;
    QLineEdit *nameField;
    QLabel *dyn;
    QLineEdit *dynField;
    QLabel *house;
    QLineEdit *houseField;
    QCheckBox *dna_checkBox;
    QLineEdit *dnaField;
    QLabel *culture;
    QLineEdit *cultureField;
    QLabel *religion;
    QLineEdit *religionField;
    QLabel *bday;
    QLineEdit *bdayField;
    QLabel *deathday;
    QLineEdit *deathdayField;
    QLabel *female;
    QCheckBox *female_checkBox;
    QLabel *random_traits;
    QCheckBox *rtraits_checkBox;
    QPushButton *addCharacter;
    QTabWidget *traitTabs;
    QWidget *personalityTraitTab;
    QGridLayout *gridLayout_4;
    QCheckBox *TARQ_checkBox;
    QWidget *educationTraitTab;
    QGridLayout *gridLayout_2;
    QWidget *geneticTraitTab;
    QGridLayout *gridLayout_3;
    // The character's traits that have no button, by name.
    QWidget *otherTraitTab;
    QGridLayout *otherTraitLayout;
    QListWidget *otherTraitsList;
    QLineEdit *otherTraitField;
    QToolButton *addOtherTrait;
    QToolButton *removeOtherTrait;
#define DYNAST_TRAIT_MEMBER(key, page, row, column, tip) QPushButton *key;
    DYNAST_TRAIT_BUTTONS(DYNAST_TRAIT_MEMBER)
#undef DYNAST_TRAIT_MEMBER
    QGroupBox *groupBox_3;
    QHBoxLayout *horizontalLayout_4;
    QPlainTextEdit *openFileEdit;
    QGroupBox *groupBox_2;
    QHBoxLayout *horizontalLayout_2;
    QPlainTextEdit *characterSheet;
    // The script pane with the problems list under it.
    QVBoxLayout *sheetColumn;
    ProblemsPanel *problemsPanel;
    QWidget *tab_2;
    QHBoxLayout *horizontalLayout_3;
    QGraphicsView *familyTreeView;
    QMenuBar *menubar;
    QMenu *menuFile;
    QMenu *menuText;
    QMenu *menuCharacters;
    QStatusBar *statusbar;

    void setupUi(QMainWindow *MainWindow);
    void retranslateUi(QMainWindow *MainWindow);

    // The trait button for a catalogue entry (same order as the table).
    QPushButton *traitButton(int catalogueIndex) const;

private:
    void setupTraitPages();
};
