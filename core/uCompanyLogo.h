#pragma once

#include <QString>

// The company logo: LOGO.BMP, a Windows bitmap in the HR global folder, shown by the Company
// Logo screen and handed to the bar manager. A new site gets a plain default logo; a site
// whose folder holds no logo simply has none, which is not an error.

// The logo file of a global folder (a file of that name in any case, else "LOGO.BMP").
QString CompanyLogoFile(const QString &globalFolder);
// The logo file of the HR global folder (GetGlobalSystemDirectory).
QString CompanyLogoFile();
// Whether the HR global folder holds a logo.
bool CompanyLogoExists();

// Writes the default logo into the global folder when it holds none; true when it did.
// Throws DbError with the system's text when the file cannot be written.
bool WriteDefaultCompanyLogo(const QString &globalFolder);
