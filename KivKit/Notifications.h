/*
 * Gives the code that posts a notification and the code that observes it one shared compile-time
 * name, so a misspelt identifier fails to build instead of silently never matching.
 */
#pragma once

#include <QLatin1String>

// Names posted on NotificationCenter::defaultCenter(). No payload unless stated.
inline constexpr QLatin1String KivSettingsDidChange { "KivSettingsDidChange" }; // object: the settings key
// QtTranslations::follow() observes this one; its handler asks Lang for the current language, as
// the notification carries none.
inline constexpr QLatin1String KivLanguageDidChange { "KivLanguageDidChange" };
inline constexpr QLatin1String KivHotkeysDidChange { "KivHotkeysDidChange" };
inline constexpr QLatin1String KivOCRHistoryDidChange { "KivOCRHistoryDidChange" };
inline constexpr QLatin1String KivEditorDocumentDidChange { "KivEditorDocumentDidChange" };
inline constexpr QLatin1String KivShellHistoryDidChange { "KivShellHistoryDidChange" };
inline constexpr QLatin1String KivShellUploadsDidChange { "KivShellUploadsDidChange" };
inline constexpr QLatin1String KivFloatPinsDidChange { "KivFloatPinsDidChange" };
inline constexpr QLatin1String KivFloatInspectorActiveDidChange { "KivFloatInspectorActiveDidChange" };
