"""A local SMTP sink on a loopback address: records every message and every sign-in."""
import email
import email.policy
import socket

from aiosmtpd.controller import Controller
from aiosmtpd.smtp import AuthResult


def free_port(host):
    with socket.socket() as s:
        s.bind((host, 0))
        return s.getsockname()[1]


class Sink:
    """With tls_context the sink offers STARTTLS and takes neither AUTH nor mail before it."""

    def __init__(self, host, account, password, tls_context=None):
        self.host = host
        self.port = free_port(host)
        self.account = account.encode()
        self.password = password.encode()
        self.messages = []
        self.sign_ins = []
        self.in_tls = []  # for each sign-in and message: whether it came inside TLS
        self.ehlos = []  # for each EHLO: whether it came inside TLS
        tls = dict(tls_context=tls_context, require_starttls=True) if tls_context else {}
        self.controller = Controller(self, hostname=host, port=self.port, authenticator=self.authenticate,
                                     auth_require_tls=tls_context is not None, **tls)

    def __enter__(self):
        self.controller.start()
        return self

    def __exit__(self, *_):
        self.controller.stop()

    def authenticate(self, server, session, envelope, mechanism, auth_data):
        self.sign_ins.append((mechanism, auth_data.login, auth_data.password))
        self.in_tls.append(session.ssl is not None)
        return AuthResult(success=auth_data.login == self.account and auth_data.password == self.password)

    async def handle_EHLO(self, server, session, envelope, hostname, responses):
        self.ehlos.append(session.ssl is not None)
        session.host_name = hostname  # with this hook the server leaves that to the handler
        return responses

    async def handle_DATA(self, server, session, envelope):
        self.in_tls.append(session.ssl is not None)
        self.messages.append((envelope, email.message_from_bytes(envelope.content, policy=email.policy.default)))
        return "250 OK"
