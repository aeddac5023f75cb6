// The Credential Manager's side of the password store: one generic credential per key, for
// the user alone, kept on this machine. The calls answer at once; the answer still comes on
// the event loop, as the Secret Service's does, so callers see one behaviour.
// windows.h first: wincred.h needs its types.
#include <windows.h>

#include <wincred.h>

#include <QTimer>
#include <string>

#include "sync/passwordstore.h"

namespace {

std::wstring Wide(const QString& text) {
    return text.toStdWString();
}

QString SystemMessage(DWORD error) {
    wchar_t* text = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    QString message = length > 0 ? QString::fromWCharArray(text, int(length)).trimmed()
                                 : QStringLiteral("error %1").arg(error);
    if (text != nullptr) LocalFree(text);
    return message;
}

PasswordStore::Answer Failure(const char* call, DWORD error) {
    using Outcome = PasswordStore::Outcome;
    Outcome outcome = Outcome::Failed;
    if (error == ERROR_NOT_FOUND) outcome = Outcome::NotStored;
    // A logon session without credentials (a service account, say) has no store at all.
    if (error == ERROR_NO_SUCH_LOGON_SESSION) outcome = Outcome::NoStore;
    return PasswordStore::Answer{
        outcome, {}, QStringLiteral("%1: %2").arg(QLatin1String(call), SystemMessage(error))};
}

// The credential's name, as the Credential Manager lists it: "Quonda/alice@https://dav.example".
std::wstring TargetOf(const QString& service, const QString& key) {
    return Wide(service + QLatin1Char('/') + key);
}

}  // namespace

void PasswordStore::Read(const QString& key, Callback done) {
    Answer answer{Outcome::Done, {}, {}};
    PCREDENTIALW credential = nullptr;
    if (CredReadW(TargetOf(m_service, key).c_str(), CRED_TYPE_GENERIC, 0, &credential)) {
        // Written below as UTF-16; an odd size is not ours, and is read as far as it goes.
        const auto* blob = reinterpret_cast<const char16_t*>(credential->CredentialBlob);
        answer.password = QString::fromUtf16(blob, int(credential->CredentialBlobSize / 2));
        SecureZeroMemory(credential->CredentialBlob, credential->CredentialBlobSize);
        CredFree(credential);
    } else {
        answer = Failure("CredReadW", GetLastError());
    }
    QTimer::singleShot(0, this, [done, answer] { done(answer); });
}

void PasswordStore::Write(const QString& key, const QString& password, Callback done) {
    std::wstring target = TargetOf(m_service, key);
    std::wstring user = Wide(key.section(QLatin1Char('@'), 0, 0));
    std::wstring secret = Wide(password);
    Answer answer{Outcome::Done, {}, {}};
    const DWORD size = DWORD(password.size() * sizeof(wchar_t));
    if (size > CRED_MAX_CREDENTIAL_BLOB_SIZE) {
        answer = Answer{Outcome::Failed,
                        {},
                        QStringLiteral("CredWriteW: the password is longer than %1 characters")
                            .arg(CRED_MAX_CREDENTIAL_BLOB_SIZE / sizeof(wchar_t))};
    } else {
        CREDENTIALW credential{};
        credential.Type = CRED_TYPE_GENERIC;
        credential.TargetName = target.data();
        credential.UserName = user.data();
        credential.CredentialBlobSize = size;
        credential.CredentialBlob = reinterpret_cast<LPBYTE>(secret.data());
        credential.Persist = CRED_PERSIST_LOCAL_MACHINE;
        if (!CredWriteW(&credential, 0)) answer = Failure("CredWriteW", GetLastError());
    }
    SecureZeroMemory(secret.data(), secret.size() * sizeof(wchar_t));
    QTimer::singleShot(0, this, [done, answer] { done(answer); });
}

void PasswordStore::Remove(const QString& key, Callback done) {
    Answer answer{Outcome::Done, {}, {}};
    if (!CredDeleteW(TargetOf(m_service, key).c_str(), CRED_TYPE_GENERIC, 0)) {
        answer = Failure("CredDeleteW", GetLastError());
        // Gone is what was asked for.
        if (answer.outcome == Outcome::NotStored) answer = Answer{Outcome::Done, {}, {}};
    }
    QTimer::singleShot(0, this, [done, answer] { done(answer); });
}
