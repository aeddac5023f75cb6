#!/usr/bin/env bash
# The sync at N tasks (default 10,000) against a local Xandikos or Radicale, each figure a whole
# process timed by farm-bench beside its floor in the same run: the first sync of an empty list
# from a collection another device filled, against one calendar-query with all data (curl); a
# device that holds the same tasks (its record lost) linking to it, against the same query; a
# sync with nothing changed, against a bare sync-collection REPORT with the current token (curl).
# Usage: bench/sync/servers.sh [--server xandikos|radicale] [--tasks N] [--cli PATH] [--runs R]
# Uploads of N items would cost minutes (Xandikos commits each PUT to git, Radicale checks each
# new UID against all the others), so the collection is written into the server's storage
# before it starts, as another device's uploads would have left it; Radicale then reads every
# item once to build its cache (a minute at 10,000), before anything is timed.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
tasks=10000
cli="$root/build/src/cli/quonda-cli"
runs=5
kind=xandikos
while [ $# -gt 0 ]; do
    case $1 in
        --server) kind=$2; shift 2 ;;
        --tasks) tasks=$2; shift 2 ;;
        --cli) cli=$2; shift 2 ;;
        --runs) runs=$2; shift 2 ;;
        *) echo "usage: $0 [--server xandikos|radicale] [--tasks N] [--cli PATH] [--runs R]" >&2
           exit 2 ;;
    esac
done
cli=$(cd "$(dirname "$cli")" && pwd)/$(basename "$cli")

work=$(mktemp -d)
# Radicale takes any password (auth none) but wants a user; Xandikos asks none.
export XDG_CONFIG_HOME="$work/config-home" XDG_DATA_HOME="$work/data-home" TZ=Asia/Tokyo
export QUONDA_SYNC_PASSWORD=bench
server=
trap '[ -n "$server" ] && kill "$server" 2>/dev/null; wait 2>/dev/null || true; rm -rf "$work"' EXIT
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
if [ "$kind" = radicale ]; then
    home="$work/storage/collection-root/alice"
    collection="http://127.0.0.1:$port/alice/bench/"
else
    home="$work/storage/alice/calendars"
    collection="http://127.0.0.1:$port/alice/calendars/bench/"
fi

# N tasks as another client writes them, every tenth finished, texts in Japanese, in one
# commit of the collection's git store.
mkdir -p "$home/bench"
python3 - "$home/bench" "$tasks" "$kind" <<'END'
import json, os, sys
folder, n, kind = sys.argv[1], int(sys.argv[2]), sys.argv[3]
if kind == "radicale":
    with open(os.path.join(folder, ".Radicale.props"), "w") as f:
        json.dump({"tag": "VCALENDAR", "D:displayname": "bench",
                   "C:supported-calendar-component-set": "VTODO"}, f)
else:
    with open(os.path.join(folder, ".xandikos"), "w") as f:
        f.write("[DEFAULT]\ntype = calendar\ndisplayname = bench\n")
for i in range(n):
    done = i % 10 == 0
    lines = ["BEGIN:VCALENDAR", "VERSION:2.0", "PRODID:-//bench//EN", "BEGIN:VTODO",
             f"UID:bench-{i}", "DTSTAMP:20250101T000000Z", f"SUMMARY:タスク {i} の内容",
             f"DUE:2025{1 + i % 12:02d}{1 + i % 28:02d}T{i % 24:02d}0000",
             "STATUS:COMPLETED" if done else "STATUS:NEEDS-ACTION",
             "END:VTODO", "END:VCALENDAR", ""]
    with open(os.path.join(folder, f"{i}.ics"), "w", newline="") as f:
        f.write("\r\n".join(lines))
END
if [ "$kind" = radicale ]; then
    printf '[server]\nhosts = 127.0.0.1:%s\n[auth]\ntype = none\n[storage]\nfilesystem_folder = %s\n[web]\ntype = none\n[logging]\nlevel = warning\n' \
        "$port" "$work/storage" > "$work/radicale.conf"
    radicale -C "$work/radicale.conf" > "$work/server.log" 2>&1 &
    server=$!
    version="Radicale $(radicale --version)"
else
    git -C "$home/bench" init -q
    git -C "$home/bench" add -A
    git -C "$home/bench" -c user.name=bench -c user.email=bench@localhost commit -qm seed
    xandikos --directory "$work/storage" --listen-address 127.0.0.1 --port "$port" \
        --current-user-principal /alice/ --defaults > "$work/server.log" 2>&1 &
    server=$!
    version="Xandikos $(xandikos --version 2>&1 | tail -1)"
fi
for _ in $(seq 100); do
    curl -s -o /dev/null "http://127.0.0.1:$port/" && break
    sleep 0.1
done
echo "== $tasks tasks, $version on 127.0.0.1:$port"
# Radicale's first look at items it did not write itself builds its cache: not the client's.
curl -s -o /dev/null -u alice:bench -X PROPFIND -H 'Depth: 1' "$collection"

# Each run of the first sync starts from an empty list and no record.
PYTHONPATH="$root/tests/e2e" python3 -c 'import sys, quonda_files as qf; qf.write_task_file(sys.argv[1], [])' "$work/empty.qndlst"
cat > "$work/first-sync.sh" <<END
#!/bin/sh
set -e
rm -rf "$XDG_DATA_HOME" "$XDG_CONFIG_HOME"
cp "$work/empty.qndlst" "$work/list.qndlst"
exec "$cli" sync "$work/list.qndlst" --url "http://127.0.0.1:$port/" --user alice --collection bench
END
chmod +x "$work/first-sync.sh"
"$work/first-sync.sh" | tail -1
query='<?xml version="1.0"?><C:calendar-query xmlns:D="DAV:" xmlns:C="urn:ietf:params:xml:ns:caldav"><D:prop><D:getetag/><C:calendar-data/></D:prop><C:filter><C:comp-filter name="VCALENDAR"><C:comp-filter name="VTODO"/></C:comp-filter></C:filter></C:calendar-query>'
echo "-- first sync of an empty list, against one calendar-query with all data"
farm-bench -n "$runs" --timeout 3000 --vs "curl -s -o /dev/null -u alice:bench --fail -X REPORT -H 'Depth: 1' -H 'Content-Type: application/xml' --data-binary '$query' $collection" \
    -- "$work/first-sync.sh"

# The list as the first sync left it, its record and link gone: a second device with a copy.
cp "$work/list.qndlst" "$work/copy.qndlst"
cat > "$work/relink.sh" <<END
#!/bin/sh
set -e
rm -rf "$XDG_DATA_HOME" "$XDG_CONFIG_HOME"
cp "$work/copy.qndlst" "$work/list.qndlst"
exec "$cli" sync "$work/list.qndlst" --url "http://127.0.0.1:$port/" --user alice --collection bench
END
chmod +x "$work/relink.sh"
echo "-- a device holding the same tasks links, against the same calendar-query: $("$work/relink.sh" | tail -1)"
farm-bench -n "$runs" --timeout 3000 --vs "curl -s -o /dev/null -u alice:bench --fail -X REPORT -H 'Depth: 1' -H 'Content-Type: application/xml' --data-binary '$query' $collection" \
    -- "$work/relink.sh"

token=$(curl -s -u alice:bench -X REPORT -H 'Depth: 1' -H 'Content-Type: application/xml' --data-binary \
    '<?xml version="1.0"?><sync-collection xmlns="DAV:"><sync-token/><sync-level>1</sync-level><prop><getetag/></prop></sync-collection>' \
    "$collection" | sed -n 's:.*<[^>]*sync-token>\([^<]*\)</[^>]*sync-token>.*:\1:p' | tail -1)
echo "-- a sync with nothing changed, against a bare sync-collection REPORT"
farm-bench -n "$runs" --timeout 3000 --vs "curl -s -o /dev/null -u alice:bench --fail -X REPORT -H 'Depth: 1' -H 'Content-Type: application/xml' --data-binary '<?xml version=\"1.0\"?><sync-collection xmlns=\"DAV:\"><sync-token>$token</sync-token><sync-level>1</sync-level><prop><getetag/></prop></sync-collection>' $collection" \
    -- "$cli" sync "$work/list.qndlst"
