// The configuration window's changes to the meter: the editors behind its boxes and the lists that write a
// code. The commands and read-backs are the plain procedures of setting_editors and setting_selections;
// here they are asked for, run and shown.

#include "config/config_meter.h"
#include "config/form_unit_select1.h"
#include "config/gas_selection.h"
#include "config/setting_editors.h"
#include "config/setting_selections.h"
#include "config/typed_for_meter.h"
#include "config/widget_box_clicks.h"
#include "context/app_context.h"
#include "context/meter_reopen.h"
#include "link/meter_link.h"
#include "link/param_reads.h"
#include "platform/prompter.h"

#include <QComboBox>
#include <QLineEdit>
#include <QVariant>

namespace {

// These three lists are locked as a group while a unit change runs. The names must match the
// object names set in buildProcessColumn, because setUnitListsEnabled uses each lookup result
// directly.
const char* const kUnitLists[] = {"Combo_flo_unit", "Combo_temp_unit", "Combo_press_unit"};

} // namespace

// Finds the controls by object name, so it has to run after buildLayout has created them. All
// boxes report through the one BoxClicks object, and boxClicked tells them apart again by name.
void form_unit_select1::connectChanges() {
    auto* clicks = new BoxClicks(this);
    for (const SettingEditor& editor : SettingEditors())
        clicks->watch(findChild<QLineEdit*>(editor.box));
    clicks->watch(findChild<QLineEdit*>(QStringLiteral("Text_pipe_id")));
    clicks->watch(findChild<QLineEdit*>(QStringLiteral("Text_pswd")));
    // The gas percent boxes share one object name, so they are collected together; their "index"
    // property tells them apart later.
    for (QLineEdit* box : findChildren<QLineEdit*>(QStringLiteral("Text_mix_pct")))
        clicks->watch(box);
    connect(clicks, &BoxClicks::clicked, this, &form_unit_select1::boxClicked);

    // Only the user's pick (activated) writes; a refresh selects with setCurrentIndex, which does not.
    for (QComboBox* list : findChildren<QComboBox*>()) {
        // The gas list gets its own handler because it writes the code stored with the entry,
        // while listPicked passes the entry's position. A list that is neither this one nor known
        // to FindSettingSelection stays unconnected.
        if (list->objectName() == QLatin1String("Combo_gas_select"))
            connect(list, &QComboBox::activated, this, &form_unit_select1::gasPicked);
        else if (FindSettingSelection(list->objectName()))
            connect(list, &QComboBox::activated, this,
                    [this, list](int position) { listPicked(list, position); });
    }
}

// Callers run this before they ask for or write anything, and give up on false. In the two
// refusing cases the user has already been told, so callers add no message of their own.
bool form_unit_select1::meterStillKnown() {
    const MeterWork::Scope operation(work_);
    const ReopenedMeter reopened = TakeReopenedMeter(ctx_);
    switch (reopened.kind) {
    case ReopenedMeter::Kind::NoReopen:
    case ReopenedMeter::Kind::SameMeter:
        return true;
    case ReopenedMeter::Kind::Silent:
        ctx_.prompter.message(
            QStringLiteral("The meter has not answered since its port came back. Nothing was "
                           "sent to the meter."),
            kAppTitle, PromptButtons::Ok, PromptIcon::Warning);
        return false;
    case ReopenedMeter::Kind::AnotherMeter:
        ctx_.prompter.message(AnotherMeterMessage(ctx_, reopened.before) +
                                  QStringLiteral("\nNothing was sent to the meter."),
                              kAppTitle, PromptButtons::Ok, PromptIcon::Warning);
        // The window showed the other meter's settings; it shows this one's now.
        UpdateCfgScreen();
        return false;
    }
    // Reached only for a kind outside the cases above; the answer is then to write nothing.
    return false;
}

void form_unit_select1::boxClicked(QLineEdit* box) {
    // A change is made to the meter the window shows, logged in as it was: a port that came back since the
    // last page update is looked at first.
    if (!meterStillKnown())
        return;
    // The three special names are tested before the editor table is searched. A name found in
    // neither place does nothing.
    const QString name = box->objectName();
    if (name == QLatin1String("Text_pipe_id"))
        editPipeSize(box);
    else if (name == QLatin1String("Text_pswd"))
        editPassword(box);
    else if (name == QLatin1String("Text_mix_pct"))
        editGasPercent(box->property("index").toInt());
    else if (const SettingEditor* editor = FindSettingEditor(name))
        editSetting(*editor);
}

std::optional<double> form_unit_select1::askNumber(const QString& prompt, const QString& title,
                                                   QString* typedText) {
    const QString typed = ctx_.prompter.input(prompt, title);
    // Filled before the answer is judged, so the caller gets the text even when no number is
    // returned.
    if (typedText)
        *typedText = typed;
    const TypedAnswer answer = ReadTypedAnswer(typed);
    if (answer.kind == TypedAnswer::Kind::NotANumber)
        ctx_.prompter.message(NotANumberMessage(typed), kAppTitle, PromptButtons::Ok, PromptIcon::Warning);
    // Only an answer that is not a number gets a message; the other kinds without a number end the
    // edit silently.
    if (answer.kind != TypedAnswer::Kind::Number)
        return std::nullopt;
    return answer.value;
}

void form_unit_select1::editSetting(const SettingEditor& editor) {
    // Opened before the question is asked, so the window counts as working on the meter while the
    // prompt is open too, not just during the write.
    const MeterWork::Scope operation(work_);
    const std::optional<double> value = askNumber(editor.prompt, editor.title);
    if (!value)
        return;
    showChanges(
        RunSettingEditor(ConfigMeter::from(ctx_, QStringLiteral("configuration window")), editor, *value));
    // An editor can ask for more than its own changes to be shown: the frequency values alone, or
    // the whole screen. With any other value, what showChanges displayed is all that is updated.
    if (editor.then == EditorThen::FreqValues)
        UpdateFreqValues();
    else if (editor.then == EditorThen::CfgScreen)
        UpdateCfgScreen();
}

void form_unit_select1::editPipeSize(QLineEdit* box) {
    const MeterWork::Scope operation(work_);
    const CurrentUnits& units = ctx_.reads.units();
    QString typed;
    const std::optional<double> value = askNumber(PipeSizePrompt(units), kAppTitle, &typed);
    if (!value)
        return;
    // The box shows the typed size while the editor runs; the next line replaces it with the text
    // the editor returns.
    box->setText(PipeSizeTypedText(typed, units));
    box->setText(RunPipeSizeEditor(ConfigMeter::from(ctx_, QStringLiteral("configuration window")), *value));
}

void form_unit_select1::editPassword(QLineEdit* box) {
    const MeterWork::Scope operation(work_);
    const QString password =
        ctx_.prompter.password(QStringLiteral("Enter new password:"), QStringLiteral("Password setting"));
    // An empty answer ends the edit before anything is checked or sent.
    if (password.isEmpty())
        return;
    // The message never repeats the password.
    if (!CheckTypedForMeter(password, ctx_.prompter))
        return;
    box->setText(
        RunPasswordEditor(ConfigMeter::from(ctx_, QStringLiteral("configuration window")), password));
}

void form_unit_select1::editGasPercent(int index) {
    const MeterWork::Scope operation(work_);
    const std::optional<double> value =
        askNumber(QStringLiteral("Enter Gas Percent"), QStringLiteral("Q7300View"));
    if (!value)
        return;
    // One slot per box, filled by "index" so that the search order does not matter: the box with
    // index 3 lands in slot 3. buildOutputColumn numbers the boxes from 0 to kBoxes - 1, which
    // keeps every slot in range, the hidden box included.
    QStringList boxTexts(GasMix::kBoxes);
    for (QLineEdit* box : findChildren<QLineEdit*>(QStringLiteral("Text_mix_pct")))
        boxTexts[box->property("index").toInt()] = box->text();
    showChanges(RunGasPercentEditor(ConfigMeter::from(ctx_, QStringLiteral("configuration window")), index,
                                    *value, boxTexts));
    UpdateCfgScreen();
}

void form_unit_select1::listPicked(QComboBox* list, int position) {
    const SettingSelection* selection = FindSettingSelection(list->objectName());
    // With entry 2 shown, picking 2 stops here and picking 3 goes on. Lists marked waitsForLoad
    // also ignore picks until loading has ended.
    if (!selection || list->property(kShownEntry) == position || (selection->waitsForLoad && Loading))
        return;
    if (!meterStillKnown()) {
        // Read after meterStillKnown, which may have refreshed the screen for another meter, so
        // the list goes back to the latest shown entry. Without one, -1 leaves nothing selected.
        const QVariant shown = list->property(kShownEntry);
        list->setCurrentIndex(shown.isValid() ? shown.toInt() : -1);
        return;
    }
    const MeterWork::Scope operation(work_);
    // Set before the write, so picking the same entry again while it runs sends nothing. For a
    // unit change, changeUnit later replaces it with the entry the meter reports.
    list->setProperty(kShownEntry, position);
    if (selection->then == SelectionThen::UnitChange) {
        changeUnit(list, *selection, position);
        return;
    }
    if (selection->disablesList)
        list->setEnabled(false);
    WriteSelection(ConfigMeter::from(ctx_, QStringLiteral("configuration window")), *selection, position);
    if (selection->then == SelectionThen::Refresh)
        UpdateCfgScreen();
    // Enabled again only after the write and any refresh, so the list takes no new pick in
    // between.
    if (selection->disablesList)
        list->setEnabled(true);
}

void form_unit_select1::changeUnit(QComboBox* list, const SettingSelection& selection, int position) {
    // All three lists are locked, not just the picked one, so a second unit change cannot start
    // before the refresh below has finished.
    setUnitListsEnabled(false);
    const int reported =
        ChangeUnit(ConfigMeter::from(ctx_, QStringLiteral("configuration window")), selection, position);
    // A unit the meter refused snaps back; setting the entry sends nothing.
    list->setCurrentIndex(reported);
    // Keeps the reported entry, not the picked one. If 1 was shown, 3 was picked and the meter
    // reports 1, the property returns to 1 and picking 3 again is sent as a new try.
    list->setProperty(kShownEntry, reported);
    ctx_.link.WaitMs(100);
    UpdateCfgScreen();
    setUnitListsEnabled(true);
}

void form_unit_select1::setUnitListsEnabled(bool enabled) {
    for (const char* name : kUnitLists)
        findChild<QComboBox*>(QString::fromLatin1(name))->setEnabled(enabled);
}

void form_unit_select1::gasPicked(int position) {
    // Picks are dropped while this flag is set, before the meter is looked at.
    if (GasListUpdating)
        return;
    auto* list = findChild<QComboBox*>(QStringLiteral("Combo_gas_select"));
    if (!meterStillKnown()) {
        // The pick goes back to the gas the window showed; setting it sends nothing.
        const QVariant shown = list->property(kShownEntry);
        list->setCurrentIndex(shown.isValid() ? shown.toInt() : -1);
        return;
    }
    const MeterWork::Scope operation(work_);
    // The entry's stored data is sent, so the order of the list does not matter. Each entry needs
    // its data: a missing value would convert to 0.
    WriteGasChoice(ConfigMeter::from(ctx_, QStringLiteral("configuration window")),
                   list->itemData(position).toInt());
    // Unlike listPicked, this handler neither compares with the shown entry nor stores the new
    // one, so picking the same gas again writes it again.
    UpdateCfgScreen();
}
