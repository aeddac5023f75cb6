// The framework's own texts, in UTF-8, and their only home: the title of an untitled document,
// the file dialogs and message boxes, what the new, open, save and close steps tell the user,
// and the file-error messages. "%1" stands for a path or a document's name. The program's own
// texts are in resources/programtext.h.
#pragma once

namespace FrameworkText {

inline constexpr char kUntitled[] = "無題";

// Captions of the file dialogs, and the filter every file dialog offers last.
inline constexpr char kOpenFileTitle[] = "開く";
inline constexpr char kSaveFileTitle[] = "名前を付けて保存";
inline constexpr char kAllFilesFilter[] = "すべてのファイル (*.*)";

// Buttons of the message boxes that ask.
inline constexpr char kYesButton[] = "はい";
inline constexpr char kNoButton[] = "いいえ";
inline constexpr char kCancelButton[] = "キャンセル";

inline constexpr char kNewDocumentFailed[] = "空のドキュメントの作成に失敗しました。";
inline constexpr char kSaveChangesQuestion[] = "%1 への変更を保存しますか?";
inline constexpr char kUnexpectedFormat[] = "予期しないファイル形式です。";
inline constexpr char kOpenFailed[] = "ドキュメントを開くことに失敗しました。";
inline constexpr char kSaveFailed[] = "ドキュメントの保存に失敗しました。";

// A save that found its file changed by another program since it was read.
inline constexpr char kChangedOutside[] =
    "%1 は、読み込んだ後にほかのプログラムによって変更されています。上書きしませんでした。";
inline constexpr char kChangedOutsideQuestion[] =
    "%1 は、読み込んだ後にほかのプログラムによって変更されています。\n\n"
    "上書き: この内容で上書きします。ほかのプログラムの変更は失われます。\n"
    "再読み込み: ほかのプログラムの内容を読み込みます。この最後の変更は失われます。\n"
    "名前を付けて保存: この内容を別のファイルに保存します。";
inline constexpr char kOverwriteButton[] = "上書き";
inline constexpr char kReloadButton[] = "再読み込み";
inline constexpr char kSaveAsButton[] = "名前を付けて保存";

// One for each file-error cause.
inline constexpr char kFileUnspecified[] = "%1 へのアクセス中に不明なエラーが発生しました。";
inline constexpr char kFileNotFound[] = "%1 が見つかりませんでした。";
inline constexpr char kFileBadPath[] = "%1 に正しくないパスが含まれています。";
inline constexpr char kFileTooManyOpenFiles[] =
    "開いているファイルが多すぎるため、%1 を開けませんでした。";
inline constexpr char kFileAccessDenied[] = "%1 へのアクセスは拒否されました。";
inline constexpr char kFileInvalidFile[] =
    "正しくないファイル ハンドルが %1 に関連付けられていました。";
inline constexpr char kFileDirectoryFull[] =
    "%1 を作成できませんでした。そのディレクトリはいっぱいです。";
inline constexpr char kFileBadSeek[] = "%1 のシークに失敗しました。";
inline constexpr char kFileHardIO[] =
    "%1 へのアクセス中にハードウェア I/O エラーが報告されました。";
inline constexpr char kFileSharingViolation[] = "%1 へのアクセス中に共有違反が発生しました。";
inline constexpr char kFileLockViolation[] = "%1 へのアクセス中にロック違反が発生しました。";
inline constexpr char kFileDiskFull[] = "%1 へのアクセス中にディスクがいっぱいになりました。";

}  // namespace FrameworkText
