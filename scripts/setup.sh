# Shared by the scripts of this folder, which it leaves in the project's root.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

# Installs those of the Debian packages that are missing, or says how to.
need() {
    command -v dpkg-query >/dev/null || return 0
    local package missing=()
    for package; do
        [[ $(dpkg-query -W -f='${Status}' "$package" 2>/dev/null) == *"ok installed" ]] || missing+=("$package")
    done
    ((${#missing[@]})) || return 0

    local as_root=(env DEBIAN_FRONTEND=noninteractive)
    if ((EUID != 0)); then
        if ! sudo -n true 2>/dev/null; then
            echo "Some packages are missing. Run: sudo apt-get install ${missing[*]}" >&2
            exit 1
        fi
        as_root=(sudo "${as_root[@]}")
    fi
    "${as_root[@]}" apt-get update -qq >&2
    "${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2
}

# build PRESET [TARGET...]: leaves the preset's folder in $folder.
build() {
    local preset=$1
    shift
    need g++ cmake ninja-build libgtest-dev libgmock-dev
    folder=build/$preset
    [[ $preset != release ]] || folder=build
    cmake --preset "$preset" --log-level=WARNING -DRKN_WARNINGS_AS_ERRORS="${RKN_WARNINGS_AS_ERRORS:-OFF}" >/dev/null
    cmake --build "$folder" --target "${@:-all}" -- --quiet >&2
}
