# SPDX-License-Identifier: GPL-3.0-or-later
# fish completion for larkbell: its options, the profile numbers of the settings file, and
# the sections and names of --config get and set.

# The settings names by section; scripts/update_completions writes this block from the
# program's own table.
# names begin
set -g __larkbell_names_POP "Server Name" "User Name" "Password" "Save Password" "Always Ask Password" "Ask Password at Startup" "Security" "Port" "CA File" "Password Store" "Authentication" "Password Command" "Timeout"
set -g __larkbell_names_Notify "Wave Filename" "External Mail Reader" "Spawn Program Filename" "Speaker Beep" "Play Wave" "Message Box" "Spawn Program" "Spawn Not On First Transfer" "Desktop Notification"
set -g __larkbell_names_Remote_Access "Service Name" "Login" "Password" "Monitor" "Ask Disconnect" "Dial-In" "Dial-Up Interval"
set -g __larkbell_names_OAuth "Authorization URL" "Token URL" "Client ID" "Client Secret" "Scope" "Refresh Token"
set -g __larkbell_names_Checking "Auto Notify" "Update Interval" "Check On Startup" "Remember Seen Mail"
set -g __larkbell_names_Logging "Filename" "Logging" "Verbose"
set -g __larkbell_names_User_Interface "Message Box On Errors" "Start Hidden" "Close To Tray" "Toolbar" "Statusbar" "ListView Position" "ListView Font" "Window Position"
# names end

function __larkbell_profiles
    set -l file (set -q XDG_CONFIG_HOME; and echo $XDG_CONFIG_HOME; or echo $HOME/.config)/Rorivivaviz/Larkbell.conf
    if test -r $file
        sed -n 's/^\[Settings\(_\(-\{0,1\}[0-9]\{1,\}\)\)\{0,1\}\]$/\2/p' $file | sed 's/^$/0/' | sort -un
    else
        echo 0
    end
end

# The words after --config, without the command line before it.
function __larkbell_config_words
    set -l words (commandline -opc)
    set -l at (contains -i -- --config $words)
    or return 1
    # A slice past the end would run backwards in fish.
    test $at -lt (count $words); or return 0
    printf '%s\n' $words[(math $at + 1)..-1]
end

function __larkbell_config_at
    set -l after (__larkbell_config_words)
    or return 1
    test (count $after) -eq $argv[1]
end

function __larkbell_config_names
    set -l after (__larkbell_config_words)
    contains -- $after[1] get set; or return
    set -l var __larkbell_names_(string replace -a ' ' _ -- $after[2])
    set -q $var; and printf '%s\n' $$var
end

complete -c larkbell -f
complete -c larkbell -l hidden -d 'Start minimised'
complete -c larkbell -l profile -x -a '(__larkbell_profiles)' -d 'Settings profile'
complete -c larkbell -l check -d 'Check once and list the messages'
complete -c larkbell -l json -d 'With --check: one JSON object'
complete -c larkbell -l new -d 'With --check: only the messages never announced'
complete -c larkbell -l watch -d 'Check at the interval until stopped'
complete -c larkbell -l view -x -d 'Show the first lines of message N'
complete -c larkbell -l delete -x -d 'Delete message N on the server'
complete -c larkbell -l yes -d 'With --delete: do not ask'
complete -c larkbell -l verbose -d 'Print every step'
complete -c larkbell -l config -d 'Read or change a setting'
complete -c larkbell -l set-password -d 'Read the POP3 password from standard input'
complete -c larkbell -s h -l help -d 'Print the options'
complete -c larkbell -s V -l version -d 'Print the version'
complete -c larkbell -n '__larkbell_config_at 0' -a 'get set list'
complete -c larkbell -n '__larkbell_config_at 1; and contains -- (__larkbell_config_words)[1] get set' -a "POP Notify 'Remote Access' Checking Logging 'User Interface'"
complete -c larkbell -n '__larkbell_config_at 2' -a '(__larkbell_config_names)'
