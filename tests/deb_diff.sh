#!/bin/sh
# Two Debian packages: silent and 0 when they are the same bytes, else names what differs (the ar
# members and their headers, each archive's gzip header, its entries' names, modes, owners and
# times, and the files whose contents differ) and returns 1.
# usage: deb_diff.sh A.deb B.deb
set -eu
cmp -s "$1" "$2" && exit 0
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for side in a b; do
  mkdir "$work/$side"
done
cp "$1" "$work/a/pkg.deb"
cp "$2" "$work/b/pkg.deb"
say() {
  echo "  $*"
}
# Lines of one listing that the other lacks, marked with the side they come from.
show_diff() {
  diff "$1" "$2" | sed -n 's/^</  a:/p; s/^>/  b:/p'
}

for side in a b; do
  (cd "$work/$side" && ar tv pkg.deb >../$side.ar && ar x pkg.deb && rm pkg.deb)
done
cmp -s "$work/a.ar" "$work/b.ar" || {
  say "ar members (names, order, sizes, modes, owners or times):"
  show_diff "$work/a.ar" "$work/b.ar"
}
for member in $(cd "$work/a" && ls); do
  [ -f "$work/b/$member" ] || continue
  cmp -s "$work/a/$member" "$work/b/$member" && continue
  case $member in
    *.tar.gz) unpack="gzip -dc" ;;
    *.tar.xz) unpack="xz -dc" ;;
    *.tar.zst) unpack="zstd -dc" ;;
    *.tar) unpack=cat ;;
    *)
      say "the contents of $member"
      continue
      ;;
  esac
  # A gzip header holds a time and maybe a name in its first ten bytes and what follows them.
  case $member in
    *.gz)
      [ "$(head -c 10 "$work/a/$member" | od -An -tx1)" = "$(head -c 10 "$work/b/$member" | od -An -tx1)" ] ||
        say "$member: its gzip header (a time or a name)"
      ;;
  esac
  for side in a b; do
    $unpack "$work/$side/$member" >"$work/$side.tar"
  done
  cmp -s "$work/a.tar" "$work/b.tar" && continue
  for side in a b; do
    tar -tv --full-time -f "$work/$side.tar" >"$work/$side.list"
    mkdir "$work/$side.x"
    tar -xf "$work/$side.tar" -C "$work/$side.x"
  done
  cmp -s "$work/a.list" "$work/b.list" || {
    say "$member: entries (names, order, sizes, modes, owners or times):"
    show_diff "$work/a.list" "$work/b.list"
  }
  (cd "$work/a.x" && find . -type f | sort) | while read -r f; do
    if [ -f "$work/b.x/$f" ] && ! cmp -s "$work/a.x/$f" "$work/b.x/$f"; then
      say "$member: the contents of ${f#./}"
    fi
  done
  rm -rf "$work/a.x" "$work/b.x"
done
exit 1
