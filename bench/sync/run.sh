#!/usr/bin/env bash
# The sync at N tasks (default 10,000) against a local Radicale, each figure a whole process:
# quonda-cli's first sync, a sync with nothing changed, a sync with one change on each side;
# beside them the floor (a bare sync-collection REPORT with the current token, by curl) and
# the same tasks uploaded one request at a time on one kept-alive connection.
# Usage: bench/sync/run.sh [--tasks N] [--cli build/src/cli/quonda-cli] [--seeded]
# Radicale checks every new item's UID against all the others, so N items sent one by one cost
# it N squared: with --seeded the server's storage is filled with the list's tasks before it
# starts, and the first sync is one from a lost record (every task found again by its content),
# measured beside the others; the one-at-a-time upload is left out.
# RADICALE_WRAPPER=eatmydata runs the server without syncing each write to disk.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
tasks=10000
cli="$root/build/src/cli/quonda-cli"
seeded=no
while [ $# -gt 0 ]; do
    case $1 in
        --tasks) tasks=$2; shift 2 ;;
        --cli) cli=$2; shift 2 ;;
        --seeded) seeded=yes; shift ;;
        *) echo "usage: $0 [--tasks N] [--cli PATH] [--seeded]" >&2; exit 2 ;;
    esac
done

work=$(mktemp -d)
# One zone for every step: a date-only task's day is a local day.
export XDG_CONFIG_HOME="$work/config-home" XDG_DATA_HOME="$work/data-home" TZ=Asia/Tokyo
trap 'kill $radicale 2>/dev/null || true; wait 2>/dev/null || true; rm -rf "$work"' EXIT
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
password=bench-$$
printf 'alice:%s\n' "$password" > "$work/users"
cat > "$work/config" <<END
[server]
hosts = 127.0.0.1:$port
[auth]
type = htpasswd
htpasswd_filename = $work/users
htpasswd_encryption = plain
[storage]
filesystem_folder = $work/storage
[logging]
level = warning
END
# A list of N open tasks, every tenth finished, texts in Japanese.
PYTHONPATH="$root/tests/e2e" python3 - "$work/list.qndlst" "$tasks" <<'END'
import sys
import quonda_files as qf
n = int(sys.argv[2])
t0 = 1735603200
tasks = [qf.Task(f"タスク {i} の内容", t0 + 60 * i, i % 3 == 0, i % 7 == 0,
                 qf.DONE if i % 10 == 0 else qf.OPEN, t0 + 60 * i + 30 if i % 10 == 0 else 0)
         for i in range(n)]
qf.write_task_file(sys.argv[1], tasks)
END

if [ $seeded = yes ]; then
    # The tasks as another device would have left them: one item each, in a collection "bench".
    "$cli" export "$work/list.qndlst" --format ics --output "$work/all.ics"
    python3 - "$work/all.ics" "$work/storage/collection-root/alice/bench" <<'END'
import json, os, sys
data = open(sys.argv[1], "rb").read().decode()
head, _, rest = data.partition("BEGIN:VTODO")
os.makedirs(sys.argv[2])
with open(os.path.join(sys.argv[2], ".Radicale.props"), "w") as f:
    json.dump({"tag": "VCALENDAR", "D:displayname": "bench",
               "C:supported-calendar-component-set": "VTODO"}, f)
for i, item in enumerate(("BEGIN:VTODO" + rest).split("BEGIN:VTODO")[1:]):
    body = head + "BEGIN:VTODO" + item.replace("END:VCALENDAR", "").rstrip() + "\r\nEND:VCALENDAR\r\n"
    with open(os.path.join(sys.argv[2], f"{i}.ics"), "w", newline="") as f:
        f.write(body)
END
fi
${RADICALE_WRAPPER:-} radicale -C "$work/config" > "$work/radicale.log" 2>&1 &
radicale=$!
for _ in $(seq 100); do
    curl -s -o /dev/null "http://127.0.0.1:$port/" && break
    sleep 0.1
done
printf 'machine 127.0.0.1 login alice password %s\n' "$password" > "$work/netrc"
export QUONDA_SYNC_PASSWORD="$password"


seconds() { date +%s.%N; }
timed() {  # label, command...
    local label=$1; shift
    local start end
    start=$(seconds)
    "$@" > "$work/out" 2>&1 || { echo "$label failed:"; cat "$work/out"; exit 1; }
    end=$(seconds)
    printf '%-44s %8.2f s   %s\n' "$label" "$(awk "BEGIN{print $end - $start}")" "$(tail -1 "$work/out")"
}

echo "== $tasks tasks, Radicale $(radicale --version) on 127.0.0.1:$port"
if [ $seeded = yes ]; then
    # Radicale reads the items it was given at its first look at the collection: not ours.
    curl -s -o /dev/null --netrc-file "$work/netrc" -X PROPFIND -H 'Depth: 1' \
        "http://127.0.0.1:$port/alice/bench/"
fi
timed "quonda-cli: first sync" "$cli" sync "$work/list.qndlst" \
    --url "http://127.0.0.1:$port/" --user alice --collection bench
timed "quonda-cli: nothing changed" "$cli" sync "$work/list.qndlst"
collection=$(sed -n 's/^collection=//p' "$XDG_CONFIG_HOME/Quonda/sync.ini")

# The floor: the REPORT a sync with nothing changed cannot do without.
token=$(curl -s --netrc-file "$work/netrc" -X REPORT -H 'Depth: 1' \
    -H 'Content-Type: application/xml' --data-binary \
    '<?xml version="1.0"?><sync-collection xmlns="DAV:"><sync-token/><sync-level>1</sync-level><prop><getetag/></prop></sync-collection>' \
    "$collection" | sed -n 's:.*<[^>]*sync-token>\([^<]*\)</[^>]*sync-token>.*:\1:p' | tail -1)
timed "floor: bare sync-collection REPORT (curl)" curl -s -o /dev/null --fail \
    --netrc-file "$work/netrc" -X REPORT -H 'Depth: 1' -H 'Content-Type: application/xml' \
    --data-binary "<?xml version=\"1.0\"?><sync-collection xmlns=\"DAV:\"><sync-token>$token</sync-token><sync-level>1</sync-level><prop><getetag/></prop></sync-collection>" \
    "$collection"

# One change on each side: a task finished here, another renamed on the server.
"$cli" finish "$work/list.qndlst" 1 > /dev/null
href=$(curl -s --netrc-file "$work/netrc" -X PROPFIND -H 'Depth: 1' "$collection" |
    grep -o '<[^>]*href>[^<]*\.ics</[^>]*href>' | sed 's/<[^>]*>//g' | sed -n 5p)
body=$(curl -s --netrc-file "$work/netrc" "http://127.0.0.1:$port$href")
printf '%s' "${body/SUMMARY:/SUMMARY:renamed }" > "$work/item.ics"
curl -s -o /dev/null --fail --netrc-file "$work/netrc" -X PUT -T "$work/item.ics" \
    "http://127.0.0.1:$port$href"
timed "quonda-cli: one change on each side" "$cli" sync "$work/list.qndlst"

[ $seeded = yes ] && exit 0
# The same tasks uploaded one request at a time, on one kept-alive connection.
"$cli" export "$work/list.qndlst" --format ics --output "$work/all.ics"
timed "one PUT at a time ($tasks items, python)" python3 - "$work/all.ics" "$port" "$password" <<'END'
import base64, http.client, sys
data = open(sys.argv[1], "rb").read().decode()
head, _, rest = data.partition("BEGIN:VTODO")
items = ("BEGIN:VTODO" + rest).split("BEGIN:VTODO")[1:]
auth = base64.b64encode(f"alice:{sys.argv[3]}".encode()).decode()
conn = http.client.HTTPConnection("127.0.0.1", int(sys.argv[2]))
conn.request("MKCOL", "/alice/sequential/", body=b'<?xml version="1.0"?><mkcol xmlns="DAV:" xmlns:C="urn:ietf:params:xml:ns:caldav"><set><prop><resourcetype><collection/><C:calendar/></resourcetype></prop></set></mkcol>', headers={"Authorization": "Basic " + auth})
conn.getresponse().read()
for i, item in enumerate(items):
    body = head + "BEGIN:VTODO" + item.replace("END:VCALENDAR", "").rstrip() + "\r\nEND:VCALENDAR\r\n"
    conn.request("PUT", f"/alice/sequential/{i}.ics", body=body.encode(),
                 headers={"Authorization": "Basic " + auth, "Content-Type": "text/calendar",
                          "If-None-Match": "*"})
    r = conn.getresponse(); r.read()
    if r.status not in (201, 204):
        sys.exit(f"PUT {i}: {r.status}")
print(f"{len(items)} items")
END
