// The run's settings that come from the environment: how they are read,
// and those beside the memory budget (runs/budget.h) and quoting
// (reading/quoting.h).
#ifndef QARVEL_MAIN_SETTINGS_H_
#define QARVEL_MAIN_SETTINGS_H_

#include <optional>
#include <string>

namespace qarvel {

// `value` without the ASCII blanks and tabs at either end: cmd's natural
// `set QARVEL_MEMORY=8M & qarvel ...` leaves a blank at the end of the
// value, which is no part of the setting. None stays none.
std::optional<std::string> trimmedSetting(std::optional<std::string> value);

// The value of the environment variable `name` (a setting: QARVEL_MEMORY,
// QARVEL_QUOTING, QARVEL_THREADS), trimmed as above; none when it is not set.
std::optional<std::string> readSetting(const char* name);

// Reads QARVEL_THREADS's value: a whole number of threads, 1 or more, in
// ASCII digits with nothing around them. 1 holds the run to one thread
// (*oneThread true); more, or unset, lets it use a second one where the
// machine has two cores. False for any other value.
bool parseThreadsSetting(const std::optional<std::string>& setting, bool* oneThread);

// The folder QARVEL_TEMP names for the sort's run files: its value without
// the blanks (spaces, tabs) around it; empty where it is unset or blank,
// and the run files then go to the output's folder.
std::string runsFolderSetting(const std::optional<std::string>& setting);

}  // namespace qarvel

#endif  // QARVEL_MAIN_SETTINGS_H_
