#pragma once

#include <QString>

// This workstation's user preferences in Reraru.Ini, and the current user's anniversary-reminder
// switch in the global folder's Global.ini.

struct ScreenSize
{
    int scaling;
    int width;
    int height;
};
// The four default screen sizes, by choice: 800 x 600, 1024 x 768, "1153 x 864" (1152 wide)
// and 1280 x 1024.
ScreenSize ScreenSizeOfChoice(int choice);
// The choice of a stored Scaling: 100, 128, 144, 160; any other value is the first choice.
int ScreenChoiceOfScaling(int scaling);

struct UserPreferences
{
    int resolution = 0; // the screen-size choice
    QString globalDirectory;
    QString localDirectory;
    bool showOverdueTraining = false;
    bool useDefaultToolBarButtons = true;
    bool anniversaryReminders = false; // only with a current user
    bool showLocations = false;        // read only: the "File Locations" page
};

// Reads the preferences; the anniversary switch only when currentUser is not empty.
UserPreferences LoadUserPreferences(const QString &currentUser);
// Writes them in the dialog's order; Scaling, Width and Height only when the choice differs
// from the one read. Returns whether the screen size changed.
bool SaveUserPreferences(const UserPreferences &preferences, int resolutionRead, const QString &currentUser);
