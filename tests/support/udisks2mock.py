'''A fake udisks2 for the volume tests, loaded as a python-dbusmock template.

It knows one removable stick, whose file system is mounted at the parameter
"mount_point", and the system's own disk mounted at "/". Unmounting the stick
unmounts mount_point for real (the mock runs in the test's mount namespace),
unless the parameter "busy" is true: then udisks2's "device busy" error comes
back. With the parameter "power_off_fails" true, powering the stick's drive off
answers udisks2's "failed" error. Every call is logged (the "logfile" of dbusmock).
'''

import dbus

BUS_NAME = 'org.freedesktop.UDisks2'
MAIN_OBJ = '/org/freedesktop/UDisks2'
MAIN_IFACE = 'org.freedesktop.DBus.ObjectManager'
IS_OBJECT_MANAGER = True
SYSTEM_BUS = False

BLOCK = 'org.freedesktop.UDisks2.Block'
FILESYSTEM = 'org.freedesktop.UDisks2.Filesystem'
DRIVE = 'org.freedesktop.UDisks2.Drive'


def mount_points(*paths):
    return dbus.Array([dbus.ByteArray(p.encode() + b'\0') for p in paths], signature='ay')


def load(mock, parameters):
    import dbusmock.mockobject as mockobject

    stick_mount = parameters['mount_point']
    busy = parameters.get('busy', False)
    power_off = ''
    if parameters.get('power_off_fails', False):
        power_off = ('raise dbus.exceptions.DBusException("cannot power off", '
                     'name="org.freedesktop.UDisks2.Error.Failed")')

    stick_drive = '/org/freedesktop/UDisks2/drives/Stick'
    mock.AddObject(stick_drive, DRIVE, {
        'Removable': dbus.Boolean(True),
        'Ejectable': dbus.Boolean(True),
        'CanPowerOff': dbus.Boolean(True),
    }, [('PowerOff', 'a{sv}', '', power_off)])
    disk_drive = '/org/freedesktop/UDisks2/drives/Disk'
    mock.AddObject(disk_drive, DRIVE, {
        'Removable': dbus.Boolean(False),
        'Ejectable': dbus.Boolean(False),
        'CanPowerOff': dbus.Boolean(False),
    }, [])

    for name, mount_point, system, drive in (('sdb1', stick_mount, False, stick_drive),
                                             ('vda1', '/', True, disk_drive)):
        path = '/org/freedesktop/UDisks2/block_devices/' + name
        mock.AddObject(path, BLOCK, {
            'Device': dbus.ByteArray(b'/dev/' + name.encode() + b'\0'),
            'HintSystem': dbus.Boolean(system),
            'Drive': dbus.ObjectPath(drive),
        }, [])
        obj = mockobject.objects[path]
        obj.AddProperties(FILESYSTEM, {'MountPoints': mount_points(mount_point)})
        if busy or system:
            code = ('raise dbus.exceptions.DBusException("target is busy", '
                    'name="org.freedesktop.UDisks2.Error.DeviceBusy")')
        else:
            code = 'import subprocess; subprocess.run(["umount", %r], check=True)' % mount_point
        obj.AddMethod(FILESYSTEM, 'Unmount', 'a{sv}', '', code)
