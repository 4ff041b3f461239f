/*
 * Moves values between a page's models and that page's prepared set in the settings file.
 * sectionOf picks the set's section for a page. load and store copy between a flat string list and
 * the model cells in one fixed order. loadFromFile and storeInFile join these through
 * ParameterSets. overwritesUnsent and hasEmptyValue answer the questions to ask before each move.
 */
#include "parametersetmapping.h"

#include "config/parametersets.h"
#include "protocol/settingsrows.h"
#include "unitdata.h"

namespace {

// Rows 0 to 12 of the device-parameters table: the clock and the archive start are no set's.
constexpr int kParamsRows = SettingsRows::Phone3 + 1;

const ParameterSets::Section *sectionOf(Snapshot::Page page)
{
    switch (page) {
    case Snapshot::Page::Settings:
        return &ParameterSets::params();
    case Snapshot::Page::Sensors:
        return &ParameterSets::sensors();
    case Snapshot::Page::Correctors:
        return &ParameterSets::devices();
    case Snapshot::Page::None:
        break;
    }
    // Page::None gets no section, so the file functions do nothing for it.
    return nullptr;
}

} // namespace

namespace ParameterSetMapping {

void load(Snapshot::Page page, UnitData &data, const QStringList &values)
{
    switch (page) {
    case Snapshot::Page::Settings:
        // values.value gives an empty string past the list's end, so a short set empties the
        // remaining rows. setValue tidies each value and leaves the baselines alone.
        for (int row = 0; row < kParamsRows; ++row)
            data.settings.setValue(row, values.value(row));
        break;
    case Snapshot::Page::Sensors:
        for (int n = 1; n <= 6; ++n) {
            // Pairs are laid out sensor by sensor, alarm then reaction: sensor 3 takes indexes 4
            // and 5.
            data.sensors.setCell(SensorsModel::AlarmColumn, n, values.value(2 * (n - 1)));
            data.sensors.setCell(SensorsModel::ReactionColumn, n, values.value(2 * (n - 1) + 1));
        }
        break;
    case Snapshot::Page::Correctors:
        for (int n = 1; n <= 3; ++n) {
            // The same pairing for correctors: corrector 2 takes its speed from index 2 and its
            // date from index 3.
            data.correctors.setCell(CorrectorsModel::SpeedColumn, n, values.value(2 * (n - 1)));
            data.correctors.setCell(CorrectorsModel::DateColumn, n, values.value(2 * (n - 1) + 1));
        }
        break;
    case Snapshot::Page::None:
        break;
    }
}

QStringList store(Snapshot::Page page, const UnitData &data)
{
    QStringList values;
    switch (page) {
    case Snapshot::Page::Settings:
        // store writes in the same order load reads: kParamsRows values for the settings, 12 for
        // the sensors and 6 for the correctors.
        for (int row = 0; row < kParamsRows; ++row)
            values << data.settings.value(row);
        break;
    case Snapshot::Page::Sensors:
        for (int n = 1; n <= 6; ++n)
            values << data.sensors.cell(SensorsModel::AlarmColumn, n)
                   << data.sensors.cell(SensorsModel::ReactionColumn, n);
        break;
    case Snapshot::Page::Correctors:
        for (int n = 1; n <= 3; ++n)
            values << data.correctors.cell(CorrectorsModel::SpeedColumn, n)
                   << data.correctors.cell(CorrectorsModel::DateColumn, n);
        break;
    case Snapshot::Page::None:
        break;
    }
    return values;
}

bool overwritesUnsent(Snapshot::Page page, const UnitData &data)
{
    switch (page) {
    case Snapshot::Page::Settings:
        for (int row = 0; row < kParamsRows; ++row) {
            // Only the rows the set moves are checked. isUnsent does not count a row never read
            // that still shows its empty form.
            if (data.settings.isUnsent(row))
                return true;
        }
        return false;
    case Snapshot::Page::Sensors:
        // For sensors and correctors, only the two columns the set moves are asked about.
        return data.sensors.columnHasUnsentChanges(SensorsModel::AlarmColumn) ||
               data.sensors.columnHasUnsentChanges(SensorsModel::ReactionColumn);
    case Snapshot::Page::Correctors:
        return data.correctors.columnHasUnsentChanges(CorrectorsModel::SpeedColumn) ||
               data.correctors.columnHasUnsentChanges(CorrectorsModel::DateColumn);
    case Snapshot::Page::None:
        break;
    }
    return false;
}

bool hasEmptyValue(Snapshot::Page page, const UnitData &data)
{
    // Only the device-parameters page is checked; every other page reports no empty value.
    if (page != Snapshot::Page::Settings)
        return false;
    // Every row counts, the clock and the archive start as well.
    for (int row = 0; row < SettingsRows::Count; ++row) {
        if (data.settings.value(row).isEmpty())
            return true;
    }
    return false;
}

void loadFromFile(const ProfileContents &file, Snapshot::Page page, UnitData &data)
{
    // The file's values go through load, so file-loaded cells show changed exactly as typed ones
    // would.
    if (const ParameterSets::Section *section = sectionOf(page))
        load(page, data, ParameterSets::load(file, *section));
}

void storeInFile(ProfileFile &file, Snapshot::Page page, const UnitData &data)
{
    if (const ParameterSets::Section *section = sectionOf(page))
        ParameterSets::save(file, *section, store(page, data));
}

} // namespace ParameterSetMapping
