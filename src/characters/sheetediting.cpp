#include "mainwindow/mainwindow.h"

#include "characters/characterregistry.h"
#include "characters/idpattern.h"
#include "characters/scriptwriter.h"
#include "characters/sheetfields.h"
#include "mainwindow/traitcatalogue.h"
#include "mainwindow/ui_mainwindow.h"
#include "scriptfile/characterfile.h"

#include <QAction>
#include <QCheckBox>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabBar>
#include <QTabWidget>

#include <algorithm>
#include <functional>
#include <iterator>

namespace {

// A tab widget lays out its tab bar and page again, and repaints itself
// whole, at every layout request; a changed size hint anywhere on a page (a
// group box's new title, a button's new text) sends one up to it. While the
// tab bar's size hint stays the same, laying out again would give the same
// places: the request only goes on to the tab widget's own parent. (Resizes
// and changes of the tabs lay the widget out as before.)
class QuietTabLayout : public QObject
{
public:
    explicit QuietTabLayout(QTabWidget *tabs)
        : QObject(tabs)
        , tabs(tabs)
    {
        tabs->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != tabs || event->type() != QEvent::LayoutRequest)
            return false;
        const QSize hint = tabs->tabBar()->sizeHint();
        if (!tabs->isVisible() || hint != tabBarHint) {
            tabBarHint = hint;
            return false;
        }
        tabs->updateGeometry();
        return true;
    }

private:
    QTabWidget *tabs;
    QSize tabBarHint;
};

// Calls back on Delete pressed in the watched widget.
class DeleteKey : public QObject
{
public:
    DeleteKey(QWidget *watched, std::function<void()> pressed)
        : QObject(watched)
        , pressed(std::move(pressed))
    {
        watched->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress ||
            static_cast<QKeyEvent *>(event)->key() != Qt::Key_Delete)
            return false;
        pressed();
        return true;
    }

private:
    std::function<void()> pressed;
};

} // namespace

void MainWindow::listenForTraitRemoval()
{
    new DeleteKey(ui->otherTraitsList, [this] { removeChosenTrait(); });
}

void MainWindow::quietTabLayout()
{
    new QuietTabLayout(ui->tabWidget);
}

void MainWindow::rewriteSheetFor(const Character *record)
{
    markChanged(record);
    updateAllCharacterText();
    scrollPaneToActive();
}

void MainWindow::showInSheet(const Character &record)
{
    for (const SheetField &entry : sheetFields)
        (ui->*entry.edit)->setText(record.*entry.value);
    // A field hidden by its toggle stays empty, so that Add Character copies
    // nothing from it.
    if (ui->actionToggle_DNA_field->isChecked())
        ui->dnaField->clear();
    if (ui->actionToggle_Death_date_field->isChecked())
        ui->deathdayField->clear();
}

void MainWindow::uncheckTraitButtons()
{
    const QList<QPushButton *> traitButtons = ui->traitTabs->findChildren<QPushButton *>();
    for (QPushButton *button : traitButtons) {
        if (button->isChecked())
            button->setChecked(false);
    }
}

void MainWindow::showTraitsOf(const Character &record)
{
    const QList<QPushButton *> traitButtons = ui->traitTabs->findChildren<QPushButton *>();
    for (QPushButton *button : traitButtons)
        button->setChecked(record.traits.contains(button->objectName()));
    // The TARQ buttons start hidden; one of them the character has shows them.
    const QPushButton *const tarqButtons[] = {ui->inquisitive, ui->authoritative, ui->rude};
    const bool tarq = std::any_of(std::begin(tarqButtons), std::end(tarqButtons),
                                  [](const QPushButton *button) { return button->isChecked(); });
    if (tarq && !ui->TARQ_checkBox->isChecked())
        ui->TARQ_checkBox->setChecked(true);
    showOtherTraits(record.traits);
    ui->traitTabs->setVisible(ui->rtraits_checkBox->isChecked() || !record.traits.isEmpty());
}

void MainWindow::showOtherTraits(const QStringList &traits)
{
    const QStringList others = TraitCatalogue::withoutButton(traits);
    QListWidget *list = ui->otherTraitsList;
    list->clear();
    for (const QString &key : others) {
        auto *item = new QListWidgetItem(ScriptWriter::traitName(key), list);
        item->setData(Qt::UserRole, key);
    }
    const int page = ui->traitTabs->indexOf(ui->otherTraitTab);
    ui->traitTabs->setTabText(page, others.isEmpty()
                                        ? tr("Other")
                                        : tr("Other (%1)").arg(QString::number(others.size())));
}

void MainWindow::addTraitByName()
{
    const QString name = ui->otherTraitField->text().trimmed();
    if (name.isEmpty())
        return;
    // A name refused (the pane's typing kept) stays in the field.
    if (changeTrait(CharacterFile::traitKey(name), true))
        ui->otherTraitField->clear();
}

void MainWindow::removeChosenTrait()
{
    QListWidget *list = ui->otherTraitsList;
    const QListWidgetItem *item = list->currentItem();
    if (!item)
        return;
    const int row = list->currentRow();
    // The list is filled anew; choose the neighbour, so that the next key
    // (Delete again, an arrow) goes on from here.
    if (changeTrait(item->data(Qt::UserRole).toString(), false) && list->count() > 0)
        list->setCurrentRow(qMin(row, list->count() - 1));
}

bool MainWindow::changeTrait(const QString &key, bool added)
{
    if (key.isEmpty() || !activeCharacter())
        return false;
    if (activeCharacter()->traits.contains(key) == added)
        return true;
    CharacterHistory::Change change(history, added ? tr("Add trait %1").arg(key)
                                                   : tr("Remove trait %1").arg(key));
    // Reading what was typed in the script pane may have changed the record.
    Character *active = activeCharacter();
    if (change.declined() || !active)
        return false;
    if (active->traits.contains(key) == added)
        return true;
    change.touch(active->id);
    if (added)
        active->traits.append(key);
    else
        active->traits.removeAll(key);
    rewriteSheetFor(active);
    showTraitsOf(*active);
    return true;
}

namespace {

// The step names of the sheet's fields, in the order of sheetFields.
const char *const fieldSteps[] = {
    QT_TRANSLATE_NOOP("MainWindow", "Edit name"),
    QT_TRANSLATE_NOOP("MainWindow", "Edit DNA"),
    QT_TRANSLATE_NOOP("MainWindow", "Edit religion"),
    QT_TRANSLATE_NOOP("MainWindow", "Edit culture"),
    QT_TRANSLATE_NOOP("MainWindow", "Edit dynasty"),
    QT_TRANSLATE_NOOP("MainWindow", "Edit house"),
    QT_TRANSLATE_NOOP("MainWindow", "Edit birth date"),
    QT_TRANSLATE_NOOP("MainWindow", "Edit death date"),
};
static_assert(std::size(fieldSteps) == std::size(sheetFields));

} // namespace

void MainWindow::on_FieldEdited(const QString &text)
{
    auto *field = qobject_cast<QLineEdit *>(sender());
    Character *active = activeCharacter();
    if (!field || !active)
        return;

    const auto edited =
        std::find_if(std::begin(sheetFields), std::end(sheetFields),
                     [&](const SheetField &entry) { return ui->*entry.edit == field; });
    if (edited == std::end(sheetFields))
        return;
    const auto which = std::distance(std::begin(sheetFields), edited);
    // Keystrokes in one field of one character make one step.
    CharacterHistory::Change change(history, tr(fieldSteps[which]),
                                    QStringLiteral("%1\n%2").arg(which).arg(active->id));
    // Declined: the field shows the record again once the change ends.
    if (change.declined())
        return;
    change.touch(active->id);
    const QString scriptIdBefore = ::scriptId(*active);
    active->*edited->value = text;
    // The edit changes its own field only; a DNA that follows the script id
    // follows it when it changed (the dynasty of a character made here).
    if (::scriptId(*active) != scriptIdBefore)
        refreshDna(active);
    rewriteSheetFor(active);
}

void MainWindow::refreshDna(Character *record)
{
    if (!record)
        return;
    // Unchecked, the record's DNA is left alone: the field may not show it
    // whole (hidden, a tab, longer than a line edit holds by default), and
    // only an edit of the field itself changes it.
    if (ui->dna_checkBox->isChecked()) {
        record->dna = ::scriptId(*record);
        ui->dnaField->setText(record->dna);
    }
    scrollPaneToActive();
}

void MainWindow::on_dna_checkBox_checkStateChanged(Qt::CheckState state)
{
    if (!activeCharacter())
        return;
    CharacterHistory::Change change(history, tr("DNA from the script id"));
    if (change.declined()) {
        const QSignalBlocker blocker(ui->dna_checkBox);
        ui->dna_checkBox->setCheckState(state == Qt::Checked ? Qt::Unchecked : Qt::Checked);
        return;
    }
    change.touch(activeCharacter()->id);
    ui->dnaField->setReadOnly(state == Qt::Checked);
    refreshDna(activeCharacter());
    updateAllCharacterText(); // a full rewrite: this slot leaves the view where that puts it
}

void MainWindow::on_female_checkBox_stateChanged(int state)
{
    Character *active = activeCharacter();
    if (!active || showingCharacter)
        return;
    CharacterHistory::Change change(history,
                                    state == Qt::Checked ? tr("Set as female") : tr("Set as male"));
    if (change.declined())
        return;
    change.touch(active->id);
    active->sex = state == Qt::Checked ? QStringLiteral("female") : QString();
    rewriteSheetFor(active);
}

void MainWindow::on_rtraits_checkBox_stateChanged(int state)
{
    Character *active = activeCharacter();
    if (!active || showingCharacter)
        return;
    CharacterHistory::Change change(history, tr("Manual Traits"));
    if (change.declined())
        return;
    change.touch(active->id);
    active->disallowRandomTraits = state == Qt::Checked;
    // The traits a character has stay in sight.
    ui->traitTabs->setVisible(state == Qt::Checked || !active->traits.isEmpty());
    rewriteSheetFor(active);
}

void MainWindow::on_TARQ_checkBox_checkStateChanged(Qt::CheckState state)
{
    const bool shown = state == Qt::Checked;
    ui->inquisitive->setVisible(shown);
    ui->authoritative->setVisible(shown);
    ui->rude->setVisible(shown);
}

void MainWindow::on_traitButton_clicked()
{
    auto *button = qobject_cast<QPushButton *>(sender());
    Character *active = activeCharacter();
    if (!button || button->objectName().isEmpty() || !active)
        return;

    const QString key = button->objectName();
    CharacterHistory::Change change(history, button->isChecked() ? tr("Add trait %1").arg(key)
                                                                 : tr("Remove trait %1").arg(key));
    if (change.declined())
        return;
    change.touch(active->id);
    if (button->isChecked()) {
        if (!active->traits.contains(key))
            active->traits.append(key);
    } else {
        active->traits.removeAll(key);
    }
    markChanged(active);
    updateAllCharacterText();
    ui->characterSheet->ensureCursorVisible();
    scrollPaneToActive();
}

void MainWindow::on_addCharacter_clicked()
{
    CharacterHistory::Change change(history, tr("Add Character"));
    if (change.declined())
        return;
    // The new record goes at the end: the order before it stays.
    change.touchOrderFrom(characters.size());
    // Beside characters from a file, the new one is numbered and written the
    // way the file numbers and writes its own (a dynasty as it stands).
    const QString fileId = IdPattern::nextFileId(characters, activeCharacter(), characterMap);
    auto *record = new Character();
    if (!fileId.isEmpty())
        *record = CharacterRegistry::inFile(fileId, charactersLayout.lineEnding);
    else
        record->index = CharacterRegistry::nextIndex(characters);
    for (const SheetField &entry : sheetFields)
        record->*entry.value = (ui->*entry.edit)->text();
    if (fileId.isEmpty())
        record->id =
            CharacterRegistry::newCharacterId(record->dynasty, record->index, characterMap);

    characters.append(record);
    characterMap.insert(record->id, record);
    change.touch(record->id);
    addCharacterToken(record);
    activeId = record->id;

    refreshDna(record);
    rewriteSheetFor(record);

    ui->female_checkBox->setChecked(false);
    ui->rtraits_checkBox->setChecked(false);
    uncheckTraitButtons();
    showTraitsOf(*record);
}

void MainWindow::on_actionChange_character_index_triggered()
{
    Character *active = activeCharacter();
    if (!active) {
        QMessageBox::warning(this, tr("No Active Character"),
                             tr("There is no active character to change the index of."));
        return;
    }

    // The dialog takes the focus from the script pane, which reads what was
    // typed there: the character may be gone when it closes.
    const QString id = active->id;
    bool accepted = false;
    const int index = QInputDialog::getInt(this, tr("Change Character Index"),
                                           tr("Enter the new starting character number:"),
                                           active->index, 1, 100000, 1, &accepted);
    if (!accepted)
        return;

    CharacterHistory::Change change(history, tr("Change Character Index"));
    active = CharacterRegistry::find(characterMap, id);
    if (change.declined() || !active)
        return;
    change.touch(active->id);
    active->index = index;
    refreshDna(active);

    showInSheet(*active);
    ui->female_checkBox->setChecked(active->sex == QLatin1String("female"));
    ui->rtraits_checkBox->setChecked(active->disallowRandomTraits);

    rewriteSheetFor(active);
}

void MainWindow::on_actionToggle_Death_date_field_toggled(bool checked)
{
    Character *active = activeCharacter();
    if (!active)
        return;
    CharacterHistory::Change change(history, tr("Toggle Death Date Field"));
    if (change.declined()) {
        const QSignalBlocker blocker(ui->actionToggle_Death_date_field);
        ui->actionToggle_Death_date_field->setChecked(!checked);
        return;
    }
    change.touch(active->id);
    if (checked) {
        ui->deathday->hide();
        ui->deathdayField->clear();
        active->death.clear();
        markChanged(active);
        updateAllCharacterText();
        ui->deathdayField->hide();
    } else {
        ui->deathday->show();
        ui->deathdayField->show();
    }
    scrollPaneToActive();
}

void MainWindow::on_actionToggle_DNA_field_toggled(bool checked)
{
    Character *active = activeCharacter();
    if (!active)
        return;
    CharacterHistory::Change change(history, tr("Toggle DNA Field"));
    if (change.declined()) {
        const QSignalBlocker blocker(ui->actionToggle_DNA_field);
        ui->actionToggle_DNA_field->setChecked(!checked);
        return;
    }
    change.touch(active->id);
    if (checked) {
        ui->dnaField->clear();
        active->dna.clear();
        markChanged(active);
        updateAllCharacterText();
        ui->dnaField->hide();
        ui->dna_checkBox->setChecked(false);
        ui->dna_checkBox->hide();
    } else {
        ui->dnaField->show();
        ui->dna_checkBox->show();
    }
    scrollPaneToActive();
}
