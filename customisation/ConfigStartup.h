#pragma once

#include <QString>

class TLumCustom;

// Sets the configuration root keys and, when a customisation file exists,
// rebuilds the configuration constants from its texts. main() calls it once,
// after the application object exists and before the first window.
// programFolder stands in for the running program's folder (tests).
void ConfigurationStartup(const QString& programFolder = QString());

// The two start-up rules on an instance: the root keys from its ConfigHKEY,
// and the branded key paths, file names and templates from its values.
void ApplyConfigRootRule(const TLumCustom& custom);
void ApplyConfigBrandingRule(const TLumCustom& custom);
