#pragma once
// Catalogue of every setting the program keeps: key paths, section names,
// value names and the defaults their readers use.
#include <QLatin1StringView>

namespace tavrex::settingkeys {

// ---- Key paths -------------------------------------------------------------
// Both contain the program's name, so their values live in the settings file
// beside the program (TavrexUpdate.ini), sections [userSettings] and [DEFAULT].
inline constexpr QLatin1StringView UserSettingsKeyPath{"Software\\QMT\\Tavrex\\userSettings"};
inline constexpr QLatin1StringView ProgramKeyPath{"SOFTWARE\\QMT\\Tavrex\\"};
// Section [update] of the settings file: the program update.
inline constexpr QLatin1StringView UpdateKeyPath{"SOFTWARE\\QMT\\Tavrex\\update"};
// Registry key of the section accessors: base + section name.
inline constexpr QLatin1StringView SectionKeyBase{"Software\\QMT\\Tavrex\\"};

inline constexpr QLatin1StringView SettingsFileName{"TavrexUpdate.ini"};
inline constexpr QLatin1StringView DefaultSection{"DEFAULT"};
inline constexpr QLatin1StringView UserSettingsSection{"userSettings"};

// ---- [userSettings] (readUser*/writeUser*) ---------------------------------
inline constexpr QLatin1StringView UseProxy{"UseProxy"};                   // bool, false
inline constexpr QLatin1StringView ProxyServer{"ProxyServer"};             // string, empty
inline constexpr QLatin1StringView ProxyPort{"ProxyPort"};                 // int, 0
inline constexpr QLatin1StringView ProxyUser{"ProxyUser"};                 // string, empty
// string, empty. A secret: kept in the keychain (or for the session only),
// never in the settings file.
inline constexpr QLatin1StringView ProxyPassw{"ProxyPassw"};
inline constexpr QLatin1StringView LocalAlkel{"LocalAlkel"};               // bool, false; "0" at every start
inline constexpr QLatin1StringView installDir{"installDir"};               // string, empty
inline constexpr QLatin1StringView lastHelpPage{"lastHelpPage"};           // string, empty
inline constexpr QLatin1StringView editHeaderPanel{"editHeaderPanel"};     // bool, true
inline constexpr QLatin1StringView pictureValidation{"pictureValidation"}; // bool, false
inline constexpr QLatin1StringView editTerhesseg{"editTerhesseg"};         // bool, false
inline constexpr QLatin1StringView editMorph{"editMorph"};                 // bool, false
inline constexpr QLatin1StringView showB300{"showB300"};                   // bool, false (set outside the program)
inline constexpr QLatin1StringView pdfDir{"pdfDir"};                       // string, empty (set outside the program)
inline constexpr QLatin1StringView msdDir{"msdDir"};                       // string, empty (set outside the program)
inline constexpr QLatin1StringView LastAlkIdProc{"LastAlkIdProc"};         // string, empty

inline constexpr bool UseProxyDefault = false;
inline constexpr int ProxyPortDefault = 0;
inline constexpr bool LocalAlkelDefault = false;
inline constexpr bool editHeaderPanelDefault = true;
inline constexpr bool pictureValidationDefault = false;
inline constexpr bool editTerhessegDefault = false;
inline constexpr bool editMorphDefault = false;
inline constexpr bool showB300Default = false;

// ---- [DEFAULT] (readKeyString/writeKeyString with ProgramKeyPath) ----------
// Stamp numbers joined by ";", at most StampNumbersMaxLength characters.
inline constexpr QLatin1StringView StampNumbers{"StampNumbers"};
inline constexpr int StampNumbersMaxLength = 255;
inline constexpr char StampNumberSeparator = ';';
// One stamp number; its absence starts the import of old registry settings.
inline constexpr QLatin1StringView StampNumber{"StampNumber"};
inline constexpr QLatin1StringView Zip{"Zip"}; // postal code of the practice

// ---- [update] (UpdateKeyPath) ----------------------------------------------
inline constexpr QLatin1StringView startOfLastUpdate{"startOfLastUpdate"};
// Base64 public key that update packages must be signed for; empty: the
// key shipped with the program.
inline constexpr QLatin1StringView UpdatePublicKey{"UpdatePublicKey"};

// ---- Registry section "bnoEditor" (readSection*/writeSection*) -------------
inline constexpr QLatin1StringView BnoEditorSection{"bnoEditor"};
inline constexpr QLatin1StringView Enabled{"Enabled"};                           // bool, false
inline constexpr QLatin1StringView workSheet{"workSheet"};                       // string, "Munka1"
inline constexpr QLatin1StringView xlsFile{"xlsFile"};                           // string, empty
inline constexpr QLatin1StringView FirstEditableRow{"FirstEditableRow"};         // int, 1
inline constexpr QLatin1StringView IdColIndex{"IdColIndex"};                     // int, 1
inline constexpr QLatin1StringView lastModifyedRowIndex{"lastModifyedRowIndex"}; // int, FirstEditableRow
inline constexpr QLatin1StringView captionFieldIndex{"captionFieldIndex"};       // int, 1
inline constexpr QLatin1StringView editFieldIndex{"editFieldIndex"};             // int, 2

inline constexpr bool EnabledDefault = false;
inline constexpr QLatin1StringView workSheetDefault{"Munka1"};
inline constexpr int FirstEditableRowDefault = 1;
inline constexpr int IdColIndexDefault = 1;
inline constexpr int captionFieldIndexDefault = 1;
inline constexpr int editFieldIndexDefault = 2;

} // namespace tavrex::settingkeys
