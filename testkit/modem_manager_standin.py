'''A stand-in for ModemManager on a private message bus, for the modem
bridge's tests: the manager's ObjectManager with one modem that has
Modem and Modem.Messaging, and SMS objects that answer Properties.GetAll.

The test drives it through the mock interface (org.freedesktop.DBus.Mock)
of the manager object: modems come and go, messages arrive (whole, in
parts, twice), and sends are scripted to succeed, fail or be followed by a
status report. As the daemon does, Messages is updated before Added, and
object paths come from a counter that starts again with the process.
'''

import datetime

import dbus

from dbusmock import MOCK_IFACE, OBJECT_MANAGER_IFACE, mockobject

BUS_NAME = 'org.freedesktop.ModemManager1'
MAIN_OBJ = '/org/freedesktop/ModemManager1'
MAIN_IFACE = 'org.freedesktop.ModemManager1'
SYSTEM_BUS = True
IS_OBJECT_MANAGER = True

MODEM_IFACE = 'org.freedesktop.ModemManager1.Modem'
MESSAGING_IFACE = 'org.freedesktop.ModemManager1.Modem.Messaging'
SMS_IFACE = 'org.freedesktop.ModemManager1.Sms'
MODEM_PATH = MAIN_OBJ + '/Modem/0'
CORE_ERROR = 'org.freedesktop.ModemManager1.Error.Core.'

STATE_STORED, STATE_RECEIVING, STATE_RECEIVED, STATE_SENDING, STATE_SENT = 1, 2, 3, 4, 5
PDU_DELIVER, PDU_SUBMIT, PDU_STATUS_REPORT = 1, 2, 3

# The stand-in's state, for this process's life.
state = {
    'next_sms': 0,
    'next_reference': 1,
    'sends': [],           # scripted outcomes: 'ok', 'fail', 'invalid'
    'report_state': None,  # delivery state of the status report after each send, or None
    'keep_deleted': False, # Delete answers yes and keeps the object
    'sent': [],            # (number, text, reference) of every message sent
    'created': 0,
}


def now():
    return datetime.datetime.now(datetime.timezone.utc).isoformat(timespec='seconds')


def messages():
    return [p for p in mockobject.objects if p.startswith(MAIN_OBJ + '/SMS/')]


def managed_objects(manager):
    # Only modems belong to the manager; SMS objects are on the bus beside it.
    return {dbus.ObjectPath(p): mockobject.objects[p].props
            for p in mockobject.objects if p.startswith(MAIN_OBJ + '/Modem/')}


def sms_properties(number, text, state_, pdu, timestamp='', reference=0, delivery_state=0, report_request=False,
                   data=b''):
    return {
        'State': dbus.UInt32(state_),
        'PduType': dbus.UInt32(pdu),
        'Number': dbus.String(number),
        'Text': dbus.String(text),
        'Data': dbus.ByteArray(data) if data else dbus.Array([], signature='y'),
        'SMSC': dbus.String(''),
        'Validity': dbus.Struct((dbus.UInt32(0), dbus.UInt32(0, variant_level=1)), signature='uv'),
        'Class': dbus.Int32(-1),
        'TeleserviceId': dbus.UInt32(0),
        'ServiceCategory': dbus.UInt32(0),
        'DeliveryReportRequest': dbus.Boolean(report_request),
        'MessageReference': dbus.UInt32(reference),
        'Timestamp': dbus.String(timestamp),
        'DischargeTimestamp': dbus.String(timestamp if pdu == PDU_STATUS_REPORT else ''),
        'DeliveryState': dbus.UInt32(delivery_state),
        'Storage': dbus.UInt32(2),
    }


def modem():
    return mockobject.objects.get(MODEM_PATH)


def set_messages():
    m = modem()
    if m is not None and MESSAGING_IFACE in m.props:
        m.UpdateProperties(MESSAGING_IFACE, {'Messages': dbus.Array(messages(), signature='o')})


def add_sms(manager, props, announce=True):
    path = '%s/SMS/%d' % (MAIN_OBJ, state['next_sms'])
    state['next_sms'] += 1
    manager.AddObject(path, SMS_IFACE, props, [])
    mockobject.objects[path].AddMethod(SMS_IFACE, 'Send', '', '', sms_send)
    mockobject.objects[path].AddMethod(SMS_IFACE, 'Store', 'u', '', '')
    if announce:
        set_messages()
        m = modem()
        if m is not None and MESSAGING_IFACE in m.props:
            m.EmitSignal(MESSAGING_IFACE, 'Added', 'ob', [dbus.ObjectPath(path), dbus.Boolean(True)])
    return path


def manager_object():
    return mockobject.objects[MAIN_OBJ]


def sms_send(sms):
    outcome = state['sends'].pop(0) if state['sends'] else 'ok'
    if outcome == 'fail':
        raise dbus.exceptions.DBusException('the network refused the message', name=CORE_ERROR + 'Failed')
    props = sms.props[SMS_IFACE]
    reference = state['next_reference']
    state['next_reference'] = (reference + 1) % 256
    sms.UpdateProperties(SMS_IFACE, {'MessageReference': dbus.UInt32(reference),
                                     'State': dbus.UInt32(STATE_SENT)})
    number = str(props['Number'])
    state['sent'].append((number, str(props['Text']), reference))
    if state['report_state'] is not None and bool(props['DeliveryReportRequest']):
        add_sms(manager_object(), sms_properties(number, '', STATE_RECEIVED, PDU_STATUS_REPORT, now(), reference,
                                                 state['report_state']))


def messaging_create(modem_obj, properties):
    outcome = state['sends'][0] if state['sends'] else 'ok'
    if outcome == 'invalid':
        state['sends'].pop(0)
        raise dbus.exceptions.DBusException('invalid number', name=CORE_ERROR + 'InvalidArgs')
    state['created'] += 1
    props = sms_properties(str(properties.get('number', '')), str(properties.get('text', '')), STATE_STORED,
                           PDU_SUBMIT, report_request=bool(properties.get('delivery-report-request', False)))
    # A created message is listed but not announced as received.
    path = add_sms(manager_object(), props, announce=False)
    set_messages()
    modem_obj.EmitSignal(MESSAGING_IFACE, 'Added', 'ob', [dbus.ObjectPath(path), dbus.Boolean(False)])
    return dbus.ObjectPath(path)


def messaging_delete(modem_obj, path):
    if path not in mockobject.objects:
        raise dbus.exceptions.DBusException('no such message', name=CORE_ERROR + 'NotFound')
    if state['keep_deleted']:
        return
    manager_object().RemoveObject(path)
    set_messages()
    modem_obj.EmitSignal(MESSAGING_IFACE, 'Deleted', 'o', [dbus.ObjectPath(path)])


def messaging_list(modem_obj):
    return dbus.Array(messages(), signature='o')


def load(mock, parameters):
    mock.AddMethod(OBJECT_MANAGER_IFACE, 'GetManagedObjects', '', 'a{oa{sa{sv}}}', managed_objects)
    mock.AddProperties(MAIN_IFACE, {'Version': dbus.String('1.20.4')})
    if parameters.get('modem', True):
        add_modem(mock, parameters.get('messaging', True))


def add_modem(manager, with_messaging):
    manager.AddObject(MODEM_PATH, MODEM_IFACE, {
        'State': dbus.Int32(8),
        'Manufacturer': dbus.String('Stand-in'),
        'Model': dbus.String('SMS modem'),
        'EquipmentIdentifier': dbus.String('0'),
    }, [])
    if with_messaging:
        add_messaging(manager, announce=False)
    manager.object_manager_emit_added(MODEM_PATH)


def add_messaging(manager, announce=True):
    m = modem()
    m.AddProperties(MESSAGING_IFACE, {
        'Messages': dbus.Array(messages(), signature='o'),
        'SupportedStorages': dbus.Array([dbus.UInt32(2)], signature='u'),
        'DefaultStorage': dbus.UInt32(2),
    })
    m.AddMethod(MESSAGING_IFACE, 'List', '', 'ao', messaging_list)
    m.AddMethod(MESSAGING_IFACE, 'Create', 'a{sv}', 'o', messaging_create)
    m.AddMethod(MESSAGING_IFACE, 'Delete', 'o', '', messaging_delete)
    if announce:
        manager.EmitSignal(OBJECT_MANAGER_IFACE, 'InterfacesAdded', 'oa{sa{sv}}',
                           [dbus.ObjectPath(MODEM_PATH), {MESSAGING_IFACE: m.props[MESSAGING_IFACE]}])


@dbus.service.method(MOCK_IFACE, in_signature='b', out_signature='')
def AddModem(self, with_messaging):
    add_modem(self, with_messaging)


@dbus.service.method(MOCK_IFACE, in_signature='', out_signature='')
def AddMessaging(self):
    add_messaging(self)


@dbus.service.method(MOCK_IFACE, in_signature='', out_signature='')
def RemoveModem(self):
    self.object_manager_emit_removed(MODEM_PATH)
    self.RemoveObject(MODEM_PATH)


@dbus.service.method(MOCK_IFACE, in_signature='ssus', out_signature='o')
def Receive(self, number, text, sms_state, timestamp):
    '''A message arrives: whole (state 3) or its first part (state 2).'''
    return add_sms(self, sms_properties(number, text, sms_state, PDU_DELIVER, timestamp))


@dbus.service.method(MOCK_IFACE, in_signature='sayss', out_signature='o')
def ReceiveData(self, number, data, timestamp, unused):
    '''A binary (data) message arrives.'''
    return add_sms(self, sms_properties(number, '', STATE_RECEIVED, PDU_DELIVER, timestamp, data=bytes(data)))


@dbus.service.method(MOCK_IFACE, in_signature='osu', out_signature='')
def Complete(self, path, text, sms_state):
    '''The rest of a message's parts arrived: its text and state change.'''
    mockobject.objects[path].UpdateProperties(SMS_IFACE, {'Text': dbus.String(text), 'State': dbus.UInt32(sms_state)})


@dbus.service.method(MOCK_IFACE, in_signature='suu', out_signature='o')
def ReceiveReport(self, number, reference, delivery_state):
    return add_sms(self, sms_properties(number, '', STATE_RECEIVED, PDU_STATUS_REPORT, now(), reference,
                                        delivery_state))


@dbus.service.method(MOCK_IFACE, in_signature='as', out_signature='')
def ScriptSends(self, outcomes):
    state['sends'] = [str(o) for o in outcomes]


@dbus.service.method(MOCK_IFACE, in_signature='i', out_signature='')
def ReportAfterSend(self, delivery_state):
    '''Each send with a report requested is followed by a status report in this state; -1: none.'''
    state['report_state'] = None if delivery_state < 0 else delivery_state


@dbus.service.method(MOCK_IFACE, in_signature='u', out_signature='')
def SetNextReference(self, reference):
    state['next_reference'] = reference % 256


@dbus.service.method(MOCK_IFACE, in_signature='b', out_signature='')
def KeepDeleted(self, keep):
    state['keep_deleted'] = bool(keep)


@dbus.service.method(MOCK_IFACE, in_signature='', out_signature='a(ssu)')
def Sent(self):
    return dbus.Array([dbus.Struct((n, t, dbus.UInt32(r)), signature='ssu') for n, t, r in state['sent']],
                      signature='(ssu)')


@dbus.service.method(MOCK_IFACE, in_signature='', out_signature='ao')
def Messages(self):
    return dbus.Array(messages(), signature='o')
