// The framework's own texts, in UTF-8, and their only home: the title of an untitled document,
// the file dialogs and message boxes, what the new, open, save and close steps tell the user,
// and the file-error messages. "%1" stands for a path or a document's name. The program's own
// texts are in resources/programtext.h.
#pragma once

#include <QCoreApplication>
#include <QString>

namespace FrameworkText {

// Each text is marked for Qt's translation tools under this context and read through Tr, so
// that an installed translation replaces it; without one it is shown as written here.
inline constexpr char kContext[] = "FrameworkText";
inline QString Tr(const char* text) {
    return QCoreApplication::translate(kContext, text);
}

inline constexpr char kUntitled[] = QT_TRANSLATE_NOOP("FrameworkText", "無題");

// Captions of the file dialogs, and the filter every file dialog offers last.
inline constexpr char kOpenFileTitle[] = QT_TRANSLATE_NOOP("FrameworkText", "開く");
inline constexpr char kSaveFileTitle[] = QT_TRANSLATE_NOOP("FrameworkText", "名前を付けて保存");
inline constexpr char kAllFilesFilter[] =
    QT_TRANSLATE_NOOP("FrameworkText", "すべてのファイル (*.*)");

// Buttons of the message boxes that ask.
inline constexpr char kYesButton[] = QT_TRANSLATE_NOOP("FrameworkText", "はい");
inline constexpr char kNoButton[] = QT_TRANSLATE_NOOP("FrameworkText", "いいえ");
inline constexpr char kCancelButton[] = QT_TRANSLATE_NOOP("FrameworkText", "キャンセル");

inline constexpr char kNewDocumentFailed[] =
    QT_TRANSLATE_NOOP("FrameworkText", "空のドキュメントの作成に失敗しました。");
inline constexpr char kSaveChangesQuestion[] =
    QT_TRANSLATE_NOOP("FrameworkText", "%1 への変更を保存しますか?");
inline constexpr char kUnexpectedFormat[] =
    QT_TRANSLATE_NOOP("FrameworkText", "予期しないファイル形式です。");
inline constexpr char kOpenFailed[] =
    QT_TRANSLATE_NOOP("FrameworkText", "ドキュメントを開くことに失敗しました。");
inline constexpr char kSaveFailed[] =
    QT_TRANSLATE_NOOP("FrameworkText", "ドキュメントの保存に失敗しました。");

// A save that found its file changed by another program since it was read.
inline constexpr char kChangedOutside[] = QT_TRANSLATE_NOOP(
    "FrameworkText",
    "%1 は、読み込んだ後にほかのプログラムによって変更されています。上書きしませんでした。");
inline constexpr char kChangedOutsideQuestion[] = QT_TRANSLATE_NOOP(
    "FrameworkText",
    "%1 は、読み込んだ後にほかのプログラムによって変更されています。\n\n"
    "上書き: この内容で上書きします。ほかのプログラムの変更は失われます。\n"
    "再読み込み: ほかのプログラムの内容を読み込みます。この最後の変更は失われます。\n"
    "名前を付けて保存: この内容を別のファイルに保存します。");
inline constexpr char kOverwriteButton[] = QT_TRANSLATE_NOOP("FrameworkText", "上書き");
inline constexpr char kReloadButton[] = QT_TRANSLATE_NOOP("FrameworkText", "再読み込み");
inline constexpr char kSaveAsButton[] = QT_TRANSLATE_NOOP("FrameworkText", "名前を付けて保存");

// One for each file-error cause.
inline constexpr char kFileUnspecified[] =
    QT_TRANSLATE_NOOP("FrameworkText", "%1 へのアクセス中に不明なエラーが発生しました。");
inline constexpr char kFileNotFound[] =
    QT_TRANSLATE_NOOP("FrameworkText", "%1 が見つかりませんでした。");
inline constexpr char kFileBadPath[] =
    QT_TRANSLATE_NOOP("FrameworkText", "%1 に正しくないパスが含まれています。");
inline constexpr char kFileTooManyOpenFiles[] =
    QT_TRANSLATE_NOOP("FrameworkText", "開いているファイルが多すぎるため、%1 を開けませんでした。");
inline constexpr char kFileAccessDenied[] =
    QT_TRANSLATE_NOOP("FrameworkText", "%1 へのアクセスは拒否されました。");
inline constexpr char kFileInvalidFile[] = QT_TRANSLATE_NOOP(
    "FrameworkText", "正しくないファイル ハンドルが %1 に関連付けられていました。");
inline constexpr char kFileDirectoryFull[] = QT_TRANSLATE_NOOP(
    "FrameworkText", "%1 を作成できませんでした。そのディレクトリはいっぱいです。");
inline constexpr char kFileBadSeek[] =
    QT_TRANSLATE_NOOP("FrameworkText", "%1 のシークに失敗しました。");
inline constexpr char kFileHardIO[] = QT_TRANSLATE_NOOP(
    "FrameworkText", "%1 へのアクセス中にハードウェア I/O エラーが報告されました。");
inline constexpr char kFileSharingViolation[] =
    QT_TRANSLATE_NOOP("FrameworkText", "%1 へのアクセス中に共有違反が発生しました。");
inline constexpr char kFileLockViolation[] =
    QT_TRANSLATE_NOOP("FrameworkText", "%1 へのアクセス中にロック違反が発生しました。");
inline constexpr char kFileDiskFull[] =
    QT_TRANSLATE_NOOP("FrameworkText", "%1 へのアクセス中にディスクがいっぱいになりました。");

}  // namespace FrameworkText
