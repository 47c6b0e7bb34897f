#pragma once

#include <QString>

// The built-in branding: our own company and product, in force whenever no
// customisation file overrides it.
namespace lumdefaults {

inline constexpr const char* CompanyName = "Corvane";
inline constexpr const char* CompanyStreet = "Lindenweg 12";
inline constexpr const char* CompanyPLZCity = "12345 Musterstadt";
inline constexpr const char* CompanyEMail = "support@corvane.example";
inline constexpr const char* CompanyPhone = "+49 30 1234567";
inline constexpr const char* CompanyFax = "+49 30 1234568";
inline constexpr const char* CompanyWebsite = "https://www.corvane.example";
inline constexpr const char* CopyRight = "Copyright (c) Corvane";
inline constexpr const char* ProgramName = "LUMORA-HYBRID";
inline constexpr const char* ProgramNameShort = "Lumora";
inline constexpr const char* UpdateUrl = "https://www.corvane.example/updates/";
inline constexpr const char* ReportUrl = "https://www.corvane.example/report/upload";
inline constexpr const char* ReportReceiver = "support@corvane.example";

// The folder of what the program keeps beside itself (shell::Folder::
// ProgramData), with a trailing separator.
QString ProgramFolder();

// The video folder of the current branding (the configuration constant).
QString CurrentVideoFolder();

} // namespace lumdefaults
