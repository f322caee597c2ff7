// The installation level, the login, the user and group windows.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "library/globals/globals.h"

namespace shell {

// The level and login step of the start-up and of a level change: mail settings, the level (the
// "demo" start, the stored LEVEL, or the first-run question), at "CENTER" the administrator code and
// the group and user editor when the user table is empty, then the login. False when the program
// must end: the reason has been shown and the stop asked for.
bool levelAndLogin();

// The level change: GLO:LEVEL, the current user and group cleared, the local LEVEL stored.
void levelChange(glo::Level level);

// The first-run window "Первый запуск": LPU or REGION (None when the program closes down meanwhile).
glo::Level firstRunLevel();

// The user list "Выбор пользователя": the login with GLO:REQUEST 4, else user maintenance.
void SELZUSER();
// "Определение доступа пользователя": the groups and their users.
void BRZGUSER();
// The group form and the user form (GLO:REQUEST 1 insert, 2 change, 3 delete).
void UPZGUSER();
void UPZUSER();

// The first command-line parameter (by default the process's own); "demo" starts at "CENTER1".
void setCommandLineParameter(std::function<std::string()> parameter);
// What ends the program with a message: by default an error box, then the close-down event 514
// to the frame's thread. Tests install their own.
void setLoginStop(std::function<void(const std::string& text)> stop);

} // namespace shell
