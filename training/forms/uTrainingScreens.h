#pragma once

// Makes the main window open the training history, the training plan and the company's
// training courses from their menu and navigation items.
void RegisterTrainingScreens();
