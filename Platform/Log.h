#pragma once

#include <QLoggingCategory>

// Logging categories of the application, all under "app.vantle". Log lines never carry window
// titles, recognised text, clipboard or file contents, secrets or tokens.
Q_DECLARE_LOGGING_CATEGORY(lcApp)       // "app.vantle"
Q_DECLARE_LOGGING_CATEGORY(lcPlatform)  // "app.vantle.platform"
Q_DECLARE_LOGGING_CATEGORY(lcKit)       // "app.vantle.kit"
Q_DECLARE_LOGGING_CATEGORY(lcCapture)   // "app.vantle.capture"
Q_DECLARE_LOGGING_CATEGORY(lcEditor)    // "app.vantle.editor"
Q_DECLARE_LOGGING_CATEGORY(lcOCR)       // "app.vantle.ocr"
Q_DECLARE_LOGGING_CATEGORY(lcShell)     // "app.vantle.shell"
Q_DECLARE_LOGGING_CATEGORY(lcHistory)   // "app.vantle.history"
Q_DECLARE_LOGGING_CATEGORY(lcFloat)     // "app.vantle.float"
Q_DECLARE_LOGGING_CATEGORY(lcPlus)      // "app.vantle.plus"
Q_DECLARE_LOGGING_CATEGORY(lcUpload)    // "app.vantle.upload"
