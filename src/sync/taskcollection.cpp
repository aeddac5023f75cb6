/*
 * Forwards each request to one CalDAV client, adding the collection's URL and moving the callback
 * along, so the client answers the caller directly. Between calls only the URL and the client are
 * kept here: sync tokens and ETags are the caller's to hold and pass in again.
 */
#include "sync/taskcollection.h"

CalDavCollection::CalDavCollection(QUrl collection, DavSettings settings)
    : m_url(std::move(collection)), m_client(std::move(settings)) {}

void CalDavCollection::Changes(const QByteArray& token, ChangesCallback done) {
    m_client.SyncCollection(m_url, token, std::move(done));
}

void CalDavCollection::CurrentToken(TokenCallback done) {
    m_client.CurrentToken(m_url, std::move(done));
}

void CalDavCollection::ListEtags(ItemsCallback done) {
    m_client.ListEtags(m_url, std::move(done));
}

void CalDavCollection::FetchAll(ItemsCallback done) {
    m_client.FetchAll(m_url, std::move(done));
}

void CalDavCollection::Fetch(const QStringList& hrefs, ItemsCallback done) {
    m_client.Multiget(m_url, hrefs, std::move(done));
}

void CalDavCollection::LookUp(const QStringList& hrefs, ChangesCallback done) {
    m_client.ItemEtags(m_url, hrefs, std::move(done));
}

void CalDavCollection::Put(const QString& href, const QByteArray& object, const QByteArray& etag,
                           EtagCallback done) {
    // Addressed to the item's own URL, made from the collection's and href; the reading calls
    // above pass the collection's URL and leave hrefs as they are.
    m_client.Put(CalDavClient::ItemUrl(m_url, href), object, etag, std::move(done));
}

void CalDavCollection::Remove(const QString& href, const QByteArray& etag, DoneCallback done) {
    // The URL is built as in Put, so one href names the same item in both.
    m_client.Remove(CalDavClient::ItemUrl(m_url, href), etag, std::move(done));
}
