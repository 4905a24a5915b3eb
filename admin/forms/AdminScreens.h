#pragma once

// Registers the administration dialogs with the main window: "User &Preferences..."
// (Preferences1), "&System Numbers..." (SystemNumbers1), "System &Preferences..."
// (SystemPreferences1), and the report and administration windows: "Changes Report"
// (mnuChanges), "&Turnover" (mnuTurnover), "Increment Manager" (MnuInc1), "&Lateness Points
// Report" (MnuLatePoints), "&User Status Report" (mnuUSR), "&Logged In/Out Users" (mnuLogin), "Link Table" (mnuLink),
// "Postname Builder" (mnuPostname), "&File Sync Options" (mnuStartUpOptions) and "&HR
// Advisors..." (mnuHRAdivsors, tool button tbnLegal), and the start check's "Auto Updater"
// (frmAutoUp). Runs once; later calls do nothing.
void RegisterAdminScreens();
