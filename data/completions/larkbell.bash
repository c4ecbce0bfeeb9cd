# SPDX-License-Identifier: GPL-3.0-or-later
# bash completion for larkbell: its options, the profile numbers of the settings file, and
# the sections and names of --config get and set.

# The settings names by section; scripts/update_completions writes this block from the
# program's own table.
# names begin
_larkbell_names_POP=("Server Name" "User Name" "Password" "Save Password" "Always Ask Password" "Ask Password at Startup" "Security" "Port" "CA File" "Password Store" "Authentication" "Password Command" "Timeout")
_larkbell_names_Notify=("Wave Filename" "External Mail Reader" "Spawn Program Filename" "Speaker Beep" "Play Wave" "Message Box" "Spawn Program" "Spawn Not On First Transfer" "Desktop Notification")
_larkbell_names_Remote_Access=("Service Name" "Login" "Password" "Monitor" "Ask Disconnect" "Dial-In" "Dial-Up Interval")
_larkbell_names_OAuth=("Authorization URL" "Token URL" "Client ID" "Client Secret" "Scope" "Refresh Token")
_larkbell_names_Checking=("Auto Notify" "Update Interval" "Check On Startup" "Remember Seen Mail")
_larkbell_names_Logging=("Filename" "Logging" "Verbose")
_larkbell_names_User_Interface=("Message Box On Errors" "Start Hidden" "Close To Tray" "Toolbar" "Statusbar" "ListView Position" "ListView Font" "Window Position")
# names end

_larkbell_sections=(POP Notify "Remote Access" Checking Logging "User Interface")

# The profile numbers that the settings file holds ([Settings] is 0, [Settings_N] is N).
_larkbell_profiles() {
    local file="${XDG_CONFIG_HOME:-$HOME/.config}/Rorivivaviz/Larkbell.conf"
    [ -r "$file" ] || { echo 0; return; }
    sed -n 's/^\[Settings\(_\(-\?[0-9]\+\)\)\?\]$/\2/p' "$file" | sed 's/^$/0/' | sort -un
}

# Completes WORD from the lines given, each line one candidate that may hold spaces.
_larkbell_from_lines() {
    local word=$1 line
    shift
    COMPREPLY=()
    for line in "$@"; do
        if [[ "$line" == "$word"* ]]; then
            COMPREPLY+=("$(printf '%q' "$line")")
        fi
    done
}

_larkbell() {
    local cur prev words cword
    _init_completion -n = || return
    local options="--hidden --profile --check --json --new --watch --view --delete --yes
        --verbose --config --set-password --help --version"

    # The operands of --config: an action, then a section, then a name.
    local i config_at=-1
    for ((i = 1; i < cword; i++)); do
        [ "${words[i]}" = "--config" ] && config_at=$i
    done
    if [ $config_at -ge 0 ]; then
        local position=$((cword - config_at))
        local action=${words[config_at + 1]}
        if [ $position -eq 1 ]; then
            COMPREPLY=($(compgen -W "get set list" -- "$cur"))
            return
        fi
        if [ "$action" = get ] || [ "$action" = set ]; then
            if [ $position -eq 2 ]; then
                _larkbell_from_lines "${cur//\\/}" "${_larkbell_sections[@]}"
                return
            fi
            if [ $position -eq 3 ]; then
                local section=${words[config_at + 2]//\\/}
                section=${section//\"/}
                section=${section// /_}
                local -n names="_larkbell_names_${section}" 2>/dev/null || return
                _larkbell_from_lines "${cur//\\/}" "${names[@]}"
                return
            fi
            [ $position -le 4 ] && return
        fi
    fi

    case "$prev" in
        --profile)
            COMPREPLY=($(compgen -W "$(_larkbell_profiles)" -- "$cur"))
            return
            ;;
        --view | --delete)
            return
            ;;
    esac
    if [[ "$cur" == --profile=* ]]; then
        COMPREPLY=($(compgen -P --profile= -W "$(_larkbell_profiles)" -- "${cur#--profile=}"))
        return
    fi
    if [[ "$cur" == -* ]]; then
        COMPREPLY=($(compgen -W "$options" -- "$cur"))
    fi
}
complete -F _larkbell larkbell
