// DavTestClient: CalDavClient's calls as plain functions for tests, each running the event loop
// until its answer arrives. A call that never answers fails the test after a guard period
// (a hang, not a speed goal) and keeps its answer's storage alive, so a late answer is harmless.
#pragma once

#include <gtest/gtest.h>

#include <QTest>
#include <memory>
#include <optional>

#include "sync/caldavclient.h"

// Each call blocks its caller but lets queued events run, so a test reads as a plain sequence. All
// calls of one object go through the same client, so whatever state that client keeps carries over
// from one call to the next.
class DavTestClient {
public:
    struct Discovered {
        DavError error;
        QList<CollectionInfo> collections;
        QUrl homeSet;
    };
    // The changes sorted into two lists. An entry in changed has its href and etag but no object
    // data; fetching that takes a further call.
    struct Synced {
        DavError error;
        QList<DavItem> changed;
        QStringList removed;
        QByteArray token;
    };
    struct Items {
        DavError error;
        QList<DavItem> items;
    };
    struct Made {
        DavError error;
        QUrl url;
    };
    // Serves put and currentToken alike; after currentToken the etag field holds the collection's
    // sync token.
    struct Written {
        DavError error;
        QByteArray etag;
    };

    explicit DavTestClient(DavSettings settings) : m_client(std::move(settings)) {}
    CalDavClient& client() { return m_client; }

    Discovered discover(const QUrl& url) {
        // The outer lambda may capture by reference because Await runs it before this function
        // returns. The inner one copies the shared pointer, since the client may keep it beyond
        // that.
        return Await<Discovered>([&](auto answer) {
            m_client.Discover(
                url, [answer](const DavError& e, const QList<CollectionInfo>& c, const QUrl& h) {
                    *answer = Discovered{e, c, h};
                });
        });
    }
    Made makeCalendar(const QUrl& home, const QString& name) {
        return Await<Made>([&](auto answer) {
            m_client.MakeCalendar(home, name, [answer](const DavError& e, const QUrl& u) {
                *answer = Made{e, u};
            });
        });
    }
    Synced syncCollection(const QUrl& collection, const QByteArray& token) {
        return Await<Synced>([&](auto answer) {
            m_client.SyncCollection(
                collection, token, [answer](const DavError& e, const SyncChanges& changes) {
                    // The token is copied whether or not the call failed, so a test should look at
                    // error first.
                    Synced synced{e, {}, {}, changes.token};
                    for (const auto& [href, member] : changes.members) {
                        // A member whose fate is neither Present nor Gone goes into neither list.
                        const SyncChanges::Fate fate = SyncChanges::FateOf(member);
                        if (fate == SyncChanges::Present)
                            synced.changed << DavItem{href, member.etag, {}};
                        else if (fate == SyncChanges::Gone)
                            synced.removed << href;
                    }
                    *answer = synced;
                });
        });
    }
    Items listEtags(const QUrl& collection) {
        return Await<Items>([&](auto answer) {
            m_client.ListEtags(collection, [answer](const DavError& e, const QList<DavItem>& i) {
                *answer = Items{e, i};
            });
        });
    }
    Written currentToken(const QUrl& collection) {
        return Await<Written>([&](auto answer) {
            m_client.CurrentToken(collection, [answer](const DavError& e, const QByteArray& t) {
                *answer = Written{e, t};
            });
        });
    }
    Items fetchAll(const QUrl& collection) {
        return Await<Items>([&](auto answer) {
            m_client.FetchAll(collection, [answer](const DavError& e, const QList<DavItem>& i) {
                *answer = Items{e, i};
            });
        });
    }
    Items multiget(const QUrl& collection, const QStringList& hrefs) {
        return Await<Items>([&](auto answer) {
            m_client.Multiget(collection, hrefs,
                              [answer](const DavError& e, const QList<DavItem>& i) {
                                  *answer = Items{e, i};
                              });
        });
    }
    Written put(const QUrl& item, const QByteArray& object, const QByteArray& etag = {}) {
        return Await<Written>([&](auto answer) {
            m_client.Put(item, object, etag, [answer](const DavError& e, const QByteArray& t) {
                *answer = Written{e, t};
            });
        });
    }
    DavError remove(const QUrl& item, const QByteArray& etag = {}) {
        // The answer is a bare DavError here; the optional around it tells "no answer yet" from an
        // answer that reports success.
        return Await<DavError>([&](auto answer) {
            m_client.Remove(item, etag, [answer](const DavError& e) { *answer = e; });
        });
    }

private:
    // Hands the call an empty slot to fill and processes events until it is filled. Answer must be
    // default constructible, for the case that nothing arrives.
    template <class Answer, class Call>
    static Answer Await(Call call) {
        auto answer = std::make_shared<std::optional<Answer>>();
        call(answer);
        // The limit is 120000 ms, two minutes, but the wait ends as soon as the slot has a value.
        // An answer given during the call itself works too, as the condition is tested before any
        // waiting.
        if (!QTest::qWaitFor([&] { return answer->has_value(); }, 120000)) {
            // ADD_FAILURE records the failure and carries on; gtest's fatal macros return without
            // a value and would not compile in this function.
            ADD_FAILURE() << "no answer from the client";
            return Answer();
        }
        return **answer;
    }

    CalDavClient m_client;
};

// Prints a DavError in a failed expectation.
inline std::ostream& operator<<(std::ostream& out, const DavError& e) {
    // The kind is an unscoped enum, so it appears as its number.
    return out << "DavError{kind " << e.kind << ", HTTP " << e.httpStatus << ", "
               << e.message.toStdString() << "}";
}
