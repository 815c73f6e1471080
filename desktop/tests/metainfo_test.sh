#!/bin/bash
# appstreamcli's pedantic verdict on the metainfo, read from its YAML report:
# every issue fails but one. AppStream before 1.0 does not know the
# <developer> element that 1.0 asks for, and says so as an unknown tag.
# Usage: metainfo_test.sh METAINFO
set -u
metainfo=$1
report=$(appstreamcli validate --no-net --pedantic --strict --format=yaml "$metainfo" 2>&1)
status=$?
validator=$(sed -n 's/^Validator: *//p' <<<"$report")
# One "tag hint" line per issue.
issues=$(awk '/^- tag:/ { if (tag != "") print tag, hint; tag = $3; hint = "" }
              /^  hint:/ { hint = $2 }
              END { if (tag != "") print tag, hint }' <<<"$report")
if [ -n "$validator" ] && [ "${validator%%.*}" -lt 1 ]; then
    issues=$(grep -vx 'unknown-tag developer' <<<"$issues")
fi
if [ -n "$issues" ]; then
    echo "$report"
    echo "FAIL: appstreamcli $validator: $(tr '\n' ';' <<<"$issues")"
    exit 1
fi
# No issue, yet no report either: the validator itself failed.
if [ -z "$validator" ] && [ -n "$report" ] && [ "$status" -ne 0 ]; then
    echo "$report"
    echo "FAIL: appstreamcli ended with $status"
    exit 1
fi
echo "metainfo: valid for appstreamcli ${validator:-$(appstreamcli --version | sed "s/.*: //")}"
