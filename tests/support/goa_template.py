# SPDX-License-Identifier: GPL-3.0-or-later
"""python3-dbusmock template: GNOME Online Accounts with the accounts a test adds.

The test adds each account through org.freedesktop.DBus.Mock.AddGoaAccount(id, provider,
mail address, access token, mail disabled); an empty token makes GetAccessToken fail as a
service whose account needs attention does.
"""
import dbus

import dbusmock
from dbusmock import MOCK_IFACE

BUS_NAME = "org.gnome.OnlineAccounts"
MAIN_OBJ = "/org/gnome/OnlineAccounts"
MAIN_IFACE = "org.gnome.OnlineAccounts.Manager"
SYSTEM_BUS = False
IS_OBJECT_MANAGER = True

ACCOUNT_IFACE = "org.gnome.OnlineAccounts.Account"
MAIL_IFACE = "org.gnome.OnlineAccounts.Mail"
OAUTH2_IFACE = "org.gnome.OnlineAccounts.OAuth2Based"


def load(mock, parameters):
    pass


@dbus.service.method(MOCK_IFACE, in_signature="ssssb", out_signature="s")
def AddGoaAccount(self, account_id, provider, address, token, mail_disabled):
    path = MAIN_OBJ + "/Accounts/" + account_id
    self.AddObject(path, ACCOUNT_IFACE, {
        "Id": account_id,
        "ProviderType": provider,
        "Identity": address,
        "PresentationIdentity": address,
        "MailDisabled": dbus.Boolean(mail_disabled),
    }, [])
    account = dbusmock.get_object(path)
    account.AddProperties(MAIL_IFACE, {
        "EmailAddress": address,
        "ImapSupported": True,
        "ImapHost": "imap.example.com",
    })
    account.AddProperties(OAUTH2_IFACE, {"ClientId": "goa-client", "ClientSecret": ""})
    if token:
        code = "ret = (%r, 3600)" % str(token)
    else:
        code = ("raise dbus.exceptions.DBusException('The account needs attention', "
                "name='org.gnome.OnlineAccounts.Error.NotAuthorized')")
    account.AddMethod(OAUTH2_IFACE, "GetAccessToken", "", "si", code)
    return path
