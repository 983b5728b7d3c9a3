/*
 * Defines the logging category objects the header declares; each dotted name is what Qt filter
 * rules match, so "app.vantle.*=false" silences the whole group.
 */
#include "Log.h"

Q_LOGGING_CATEGORY(lcApp, "app.vantle")
Q_LOGGING_CATEGORY(lcPlatform, "app.vantle.platform")
Q_LOGGING_CATEGORY(lcKit, "app.vantle.kit")
Q_LOGGING_CATEGORY(lcCapture, "app.vantle.capture")
Q_LOGGING_CATEGORY(lcEditor, "app.vantle.editor")
Q_LOGGING_CATEGORY(lcOCR, "app.vantle.ocr")
Q_LOGGING_CATEGORY(lcShell, "app.vantle.shell")
Q_LOGGING_CATEGORY(lcHistory, "app.vantle.history")
Q_LOGGING_CATEGORY(lcFloat, "app.vantle.float")
Q_LOGGING_CATEGORY(lcPlus, "app.vantle.plus")
Q_LOGGING_CATEGORY(lcUpload, "app.vantle.upload")
